/*
 * Highlights the code blocks of one HTML document in a single pass through RunCodeBlocks. The
 * whole source is read into memory under the size limit, HighlightDocument builds the new text
 * with a BlockLister made from the prototype, and only then is anything written. The style sheet
 * goes out before the document, so when it cannot be written the document is not touched.
 */
#include "codeblocks.h"

#include <exception>
#include <filesystem>
#include <ostream>
#include <string>

#include "fileio/fileio.h"
#include "documents/htmldocument.h"

namespace {

bool IsStdStream(std::string_view name)
{
    // An empty name means the standard stream just as "-" does.
    return name.empty() || name == StdStreamName;
}

// What the document's <link> to the style sheet says: relative to where the
// document goes.
std::string SheetLink(const CliOptions& options)
{
    if (options.stylesheet.empty())
        return {};
    // Standard output has no folder, so the link is then made relative to the current one.
    const std::filesystem::path folder =
        IsStdStream(options.output) ? std::filesystem::path(".") : fileio::PathOf(options.output).parent_path();
    return site::LinkTo(fileio::PathOf(options.stylesheet), folder);
}

}  // namespace

int RunCodeBlocks(const TTessivoHTML& prototype, const CliOptions& options, site::Streams io,
                  site::RunReport& report)
{
    const std::string input = options.inputs.empty() ? std::string(StdStreamName) : options.inputs.front();
    const std::string name = IsStdStream(input) ? "standard input" : input;
    if (!options.stylesheet.empty()) {
        site::BatchOptions batch;
        batch.inputs = {input};
        batch.output = options.output;
        batch.stylesheet = options.stylesheet;
        // StyleSheetClash takes batch options, so the single input is passed as a batch of one. It
        // runs before any reading, so a clash leaves everything as it was.
        if (const std::string clash = site::StyleSheetClash(batch); !clash.empty()) {
            report.Usage(clash);
            return 2;
        }
    }
    try {
        // The document keeps its code blocks' markup nowhere else.
        if (!IsStdStream(input) && !IsStdStream(options.output) && fileio::SameFile(input, options.output))
            throw TessivoError("Output \"" + options.output + "\" is the input file itself");
        const std::string html = !IsStdStream(input) ? fileio::ReadFile(input, options.maxSize)
                                 : io.readIn         ? io.readIn(options.maxSize)
                                                     : site::ReadStream(io.in, options.maxSize);
        documents::BlockLister lister(prototype);
        const documents::HighlightedDocument result = documents::HighlightDocument(html, lister, SheetLink(options));
        for (const documents::BlockNote& note : result.notes)
            report.Line(name, "line " + std::to_string(note.line) + ": " + note.text);
        if (!options.stylesheet.empty() && !site::WriteStyleSheet(options.stylesheet, lister.SharedRules(), report))
            return 1;
        if (IsStdStream(options.output)) {
            io.out.write(result.html.data(), static_cast<std::streamsize>(result.html.size()));
            // Flushed before the test, because a write error may show only once the buffer is
            // emptied.
            io.out.flush();
            if (!io.out)
                throw TessivoError("Cannot write standard output");
        } else {
            fileio::SaveFile(options.output, result.html);
        }
    } catch (const std::exception& e) {
        report.Line(name, site::FailureText(e));
        return 1;
    }
    return 0;
}
