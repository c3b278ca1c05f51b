#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "batch.h"
#include "fileio.h"
#include "options.h"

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

    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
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
    streams.readIn = &fileio::ReadStandardInput;
    return RunBatch(options, streams);
}
