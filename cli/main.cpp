#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include "batch.h"
#include "fileio.h"
#include "options.h"

#ifdef _WIN32
// The arguments in UTF-8, the spelling the file layer reads first. The narrow
// ones are in the ANSI code page, which turns every other character into '?'.
std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(fileio::NameOf(std::filesystem::path(wide[i])));
    LocalFree(wide);
    return args;
}
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Sources and pages are bytes: no CR LF translation on the standard streams.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    // A stopped run leaves no half-written temporary beside its outputs.
    fileio::RemoveTemporariesOnSignals();

#ifdef _WIN32
    const std::vector<std::string> utf8 = Utf8Arguments(argc, argv);
    const std::vector<std::string_view> args(utf8.begin(), utf8.end());
#else
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    CliOptions options;
    try {
        options = ParseOptions(args);
    } catch (const UsageError& e) {
        std::cerr << ProgramName << ": " << e.what() << '\n';
        return 2;
    }
    if (options.version) {
        std::cout << ProgramName << ' ' << PROJECT_VERSION << '\n';
        return std::cout.flush() ? 0 : 1;
    }
    if (options.help) {
        std::cout << UsageText();
        return std::cout.flush() ? 0 : 1;
    }

    BatchStreams streams{std::cin, std::cout, std::cerr, !options.quiet && isatty(fileno(stderr))};
    streams.readIn = [](std::uint64_t limit) { return fileio::ReadStandardInput(limit); };
    return RunBatch(options, streams);
}
