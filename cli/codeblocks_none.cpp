// A build without the HTML parser and the JSON reader: --code-blocks is parsed
// as everywhere, and refused when it runs.
#include "codeblocks.h"

int RunCodeBlocks(const TTessivoHTML&, const CliOptions&, site::Streams, site::RunReport& report)
{
    report.Usage("--code-blocks is not available: this build of " + std::string(ProgramName) +
                 " leaves out the HTML parser it needs");
    return 1;
}
