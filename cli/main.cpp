/*
 * Prepares the process, parses the arguments and makes RunBatch's result the exit status. The
 * streams are made binary and the signal clean-up is installed before anything is read or written,
 * and --version and --help end the run before any conversion.
 */
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "fileio/fileio.h"
#include "options.h"

int main(int argc, char** argv)
{
    // Sources and pages are bytes: no CR LF translation on the standard streams.
    fileio::UseBinaryStandardStreams();
    std::ios::sync_with_stdio(false);
    // A stopped run leaves no half-written temporary beside its outputs.
    fileio::RemoveTemporariesOnSignals();

    const std::vector<std::string> spelt = fileio::ProgramArguments(argc, argv);
    // These views point into spelt, which therefore has to outlive them.
    const std::vector<std::string_view> args(spelt.begin(), spelt.end());
    CliOptions options;
    try {
        options = ParseOptions(args);
    } catch (const UsageError& e) {
        std::cerr << ProgramName << ": " << e.what() << '\n';
        return 2;
    }
    if (options.version) {
        std::cout << ProgramName << ' ' << PROJECT_VERSION << '\n';
        // Flushed here so that a full disk or a closed pipe shows in the exit status.
        return std::cout.flush() ? 0 : 1;
    }
    if (options.help) {
        std::cout << UsageText();
        return std::cout.flush() ? 0 : 1;
    }

    BatchStreams streams{std::cin, std::cout, std::cerr, !options.quiet && fileio::StandardErrorIsTerminal()};
    streams.readIn = [](std::uint64_t limit) { return fileio::ReadStandardInput(limit); };
    return RunBatch(options, streams);
}
