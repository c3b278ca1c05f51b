/*
 * Turns the parsed command line into a run: sets up one prototype converter with page texts,
 * colour scheme and output options, then passes it either to RunCodeBlocks or, with a filled
 * BatchOptions, to site::RunBatch, and returns their result. Both are given a Reporter, which puts
 * messages and progress on standard error without letting them run into each other. A scheme that
 * is unknown or fails to load ends the run with 1 before any conversion starts.
 */
#include "batch.h"

#include <exception>
#include <ostream>
#include <string>
#include <utility>

#include "codeblocks.h"
#include "progress.h"
#include "schemes.h"
#include "site/run.h"

namespace {

// Back to the start of the line and erase to its end, so new progress text leaves nothing of a
// longer one before it.
constexpr std::string_view ClearLine = "\r\033[K";

// A stray line break in a file name or a system message must not split the report.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

// Everything written to standard error; used by the reporting thread only.
class Reporter final : public site::RunReport {
public:
    // Keeps a reference, so the streams must outlive the reporter; in RunBatch the parameter does.
    explicit Reporter(const BatchStreams& io) : io_(io) {}
    // Covers each return from RunBatch, so no progress text is left in the terminal.
    ~Reporter() { ClearProgress(); }

    void Line(std::string_view name, std::string_view reason) override
    {
        ClearProgress();
        io_.err << ProgramName << ": " << OneLine(name) << ": " << OneLine(reason) << '\n' << std::flush;
    }

    void Usage(std::string_view message) override
    {
        ClearProgress();
        io_.err << ProgramName << ": " << OneLine(message) << '\n' << std::flush;
    }

    bool ShowsProgress() const override { return io_.showProgress; }
    double ProgressDelay() const override { return io_.progressDelay; }

    void Progress(const site::ProgressFigures& figures) override
    {
        // Without a line break, so the next figures or message can replace it in place.
        io_.err << ClearLine << ProgressText(figures) << std::flush;
        progressShown_ = true;
    }

    void ClearProgress() override
    {
        // Writes nothing if no progress is on screen, which keeps escape codes out of output that
        // never showed any.
        if (progressShown_)
            io_.err << ClearLine << std::flush;
        progressShown_ = false;
    }

private:
    const BatchStreams& io_;
    bool progressShown_ = false;
};

std::string UnknownScheme(const std::string& name)
{
    return "Unknown scheme \"" + name + "\" (valid: " + SchemeNameList() + ")";
}

// The output options of the command line on the prototype. Returns false
// after reporting a failure.
bool SetUpOutput(TTessivoHTML& prototype, const CliOptions& options, Reporter& report)
{
    TOutputOptions output;
    output.Format = options.format;
    output.Reading = options.reading;
    output.Fragment = options.fragment;
    output.LineNumbers = options.lineNumbers;
    output.IdPrefix = options.idPrefix;
    output.Font = options.font;
    output.HighlightLines = options.highlightLines;
    if (!options.darkScheme.empty()) {
        const SchemeChoice* dark = FindScheme(options.darkScheme);
        // A throwaway converter that receives the dark scheme, so the prototype's own colours stay
        // untouched; only its elements are taken over.
        TTessivoHTML darkConverter;
        // An unknown name is thrown as well, so it takes the same reporting path as a failed load.
        try {
            if (dark)
                dark->apply(darkConverter);
            else if (IsSchemeFile(options.darkScheme))
                ApplySchemeFile(darkConverter, options.darkScheme);
            else
                throw TessivoError(UnknownScheme(options.darkScheme));
        } catch (const std::exception& e) {
            report.Line("--dark-scheme " + options.darkScheme, e.what());
            return false;
        }
        output.DarkScheme = darkConverter.Elements();
    }
    prototype.SetOutputOptions(std::move(output));
    return true;
}

}  // namespace

int RunBatch(const CliOptions& options, BatchStreams io)
{
    Reporter report(io);
    // A name FindScheme knows wins; only otherwise is the option taken as a file.
    const SchemeChoice* scheme = FindScheme(options.scheme);
    if (!scheme && !IsSchemeFile(options.scheme)) {
        report.Line("--scheme", UnknownScheme(options.scheme));
        return 1;
    }
    TTessivoHTML prototype;
    prototype.SetTitle(options.title);
    prototype.SetAddHeader(options.header);
    prototype.SetAddBodyStart(options.bodyStart);
    prototype.SetAddBodyEnd(options.bodyEnd);
    try {
        if (scheme)
            scheme->apply(prototype);
        else
            ApplySchemeFile(prototype, options.scheme);
    } catch (const std::exception& e) {
        report.Line("--scheme " + options.scheme, e.what());
        return 1;
    }
    if (!SetUpOutput(prototype, options, report))
        return 1;
    if (options.codeBlocks)
        return RunCodeBlocks(prototype, options, site::Streams{io.in, io.out, io.readIn}, report);
    site::BatchOptions batch;
    batch.inputs = options.inputs;
    batch.output = options.output;
    batch.outputDir = options.outputDir;
    batch.jobs = options.jobs;
    batch.maxSize = options.maxSize;
    batch.stylesheet = options.stylesheet;
    batch.rebuild = options.rebuild;
    batch.sourceUrl = options.sourceUrl;
    batch.externalUnits = options.externalUnits;
    // Without a target option the default in conditions stays in force.
    if (options.target)
        batch.conditions.Target = *options.target;
    batch.conditions.Defines = options.defines;
    batch.conditions.Undefines = options.undefines;
    // A single page marks what is not compiled only when asked how to compile.
    batch.markInactive = options.target || !options.defines.empty() || !options.undefines.empty();
    batch.unitPaths = options.unitPaths;
    batch.includePaths = options.includePaths;
    return site::RunBatch(prototype, batch, site::Streams{io.in, io.out, io.readIn}, report);
}
