// Runs the program on Windows for what only its own start shows: how the
// command line reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "testfiles.h"

namespace {

// The exit status, or -1 when the program could not be started.
int RunCli(const std::vector<std::string>& args)
{
    std::wstring command = L"\"" + fs::path(TESSIVOHTML_CLI_PATH).make_preferred().wstring() + L"\"";
    for (const std::string& arg : args)
        command += L" \"" + PathOf(arg).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

TEST(ProgramOnWindows, NamesOutsideTheCodePageReachTheFiles)
{
    TempDir dir;
    // UTF-8 "ж.pas": no Western code page has the letter; "é" in the folder
    // is in most, in another spelling than UTF-8.
    const std::string source = dir / "\xD0\xB6.pas";
    WriteFile(PathOf(source), "begin end");
    ASSERT_EQ(RunCli({"-d", dir / "caf\xC3\xA9", source}), 0);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(PathOf(dir / "caf\xC3\xA9"))) {
        const std::u8string name = entry.path().filename().u8string();
        written.emplace_back(name.begin(), name.end());
    }
    EXPECT_EQ(written, std::vector<std::string>{"\xD0\xB6.pas.html"});
}

}  // namespace
