// Runs what a command line asks for: one source to one page (or to standard
// output), or many into a folder, with the folders walked and an index.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "converter/conditionals.h"
#include "fileio/fileio.h"
#include "report.h"
#include "converter/tessivohtml.h"

namespace site {

// The standard streams, for "-".
struct Streams {
    std::istream& in;   // the source when the input is "-"
    std::ostream& out;  // the page when the output is "-"
    // Set: reads the whole source for "-" instead of in (the program's own
    // standard input, read without a copy through a stream buffer), refusing
    // one of more than limit bytes.
    std::string (*readIn)(std::uint64_t limit) = nullptr;
};

struct BatchOptions {
    std::vector<std::string> inputs;  // empty: standard input; "-" is standard input too
    std::string output;               // empty or "-": standard output
    std::string outputDir;            // set: every input goes to DIR/<file name>.html
    unsigned jobs = 0;                // files converted at once; 0: one per core available
    std::uint64_t maxSize = fileio::DefaultReadLimit;  // the largest source read
    std::string stylesheet;  // set: the css rules go to this file, pages link it
    // A site is made again in full, whatever its folder's record says; by
    // default a site made by the same program and options is brought up to
    // date, its files rewritten only where they change.
    bool rebuild = false;
    // A site's links out: the template of a page's source in a repository
    // ({path}, {line}), and the address of the site of the units it uses
    // that are not in the tree (ending in "/").
    std::string sourceUrl;
    std::string externalUnits;
    // How the sources are compiled: a site reads them so, and the pages of
    // other runs draw what is not compiled dimmed when markInactive is set.
    TConditionalOptions conditions;
    bool markInactive = false;
    std::vector<std::string> unitPaths;     // a site's folders searched for units
    std::vector<std::string> includePaths;  // searched for include files
};

// Converts every input, options.jobs at a time, each as prototype would: its
// scheme, page texts and output options. A failing input is reported and the
// rest still run; no output file is created or changed for a failed input.
// Reports come in input order. Returns the exit status: 0 when all
// succeeded, 1 otherwise, 2 (before anything is written) for a style sheet
// that would replace a source, a page or the output.
int RunBatch(const TTessivoHTML& prototype, const BatchOptions& options, Streams streams, RunReport& report);

// Parts of a run that the command line's other runs share.

// The whole of a standard stream, refused (TessivoError naming standard
// input) once more than limit bytes have come.
std::string ReadStream(std::istream& in, std::uint64_t limit);
// A failure as reported: a source over the size limit says how to raise it.
std::string FailureText(const std::exception& e);
// A link from a page in pageFolder to the file: relative, '/'-separated, with
// the bytes a URL cannot hold as they are percent-encoded.
std::string LinkTo(const std::filesystem::path& file, const std::filesystem::path& pageFolder);
// Why the style sheet of a one-file run cannot go where it is asked to (it is
// the input or the output), or empty.
std::string StyleSheetClash(const BatchOptions& options);
// Makes the style sheet's folder when it is missing and writes the sheet
// atomically; reports a failure and returns false.
bool WriteStyleSheet(const std::string& sheet, const std::string& text, RunReport& report);

}  // namespace site
