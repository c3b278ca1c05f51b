// tessivohtml-cli --code-blocks: an HTML document in, the same document out
// with its Pascal code blocks highlighted.
#pragma once

#include "options.h"
#include "site/report.h"
#include "site/run.h"
#include "converter/tessivohtml.h"

// Reads the one input (a file, or standard input), highlights its Pascal
// code blocks as prototype converts a source, and writes the document to
// the output, replacing it atomically, or to standard output; with
// --stylesheet the rules go to that file first and the document links it.
// A block left as it is (no end tag, say) is reported as a note. Returns the
// exit status: 0 success, 1 a failure (the output left as it was), 2 a style
// sheet that would replace the input or the output.
int RunCodeBlocks(const TTessivoHTML& prototype, const CliOptions& options, site::Streams io,
                  site::RunReport& report);
