// Runs what a command line asks for: one source to one page (or to standard
// output), or many into a folder, with the folders walked and an index.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "conditionals.h"
#include "fileio.h"
#include "report.h"
#include "tessivohtml.h"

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

// The cores this process may run on, which a container or taskset can limit.
unsigned CoresAvailable();

}  // namespace site
