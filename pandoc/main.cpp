// tessivohtml-pandoc: a pandoc filter. pandoc runs it with its output format
// as the one argument and the document's JSON on standard input, and reads
// the document back from standard output.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "documents/blocklisting.h"
#include "fileio/fileio.h"
#include "documents/pandocfilter.h"
#include "cli/schemes.h"

namespace {

// Reads the whole input, then hands the same text back unless the output format is HTML. For HTML,
// the document's metadata settings configure one prototype converter, and the block lister built
// on it serves the highlighting. During a filter run standard output carries the document alone,
// so notes and errors go to standard error. Failures in the helpers travel as exceptions, which
// main turns into a message and exit code 1.
constexpr std::string_view FilterName = "tessivohtml-pandoc";

// An unknown name throws instead of yielding null, so callers can use the result directly. The
// field serves only to tell the user which metadata entry to correct.
const SchemeChoice& NamedScheme(const std::string& name, std::string_view field)
{
    if (const SchemeChoice* scheme = FindScheme(name))
        return *scheme;
    throw TessivoError("Unknown scheme \"" + name + "\" in the metadata field " + std::string(field) + " (valid: " +
                       SchemeNameList() + ")");
}

// The converter the document's metadata asks for.
void SetUp(TTessivoHTML& prototype, const documents::FilterSettings& settings)
{
    NamedScheme(settings.scheme, "tessivohtml-scheme").apply(prototype);
    TOutputOptions options;
    const std::optional<TOutputFormat> format = FormatByName(settings.format);
    // A name that FormatByName knows is still refused unless it is one of these two.
    if (!format || (*format != TOutputFormat::Inline && *format != TOutputFormat::Css))
        throw TessivoError("Unknown format \"" + settings.format +
                           "\" in the metadata field tessivohtml-format (valid: inline, css)");
    options.Format = *format;
    const std::optional<TReading> reading = ReadingByName(settings.reading);
    if (!reading)
        throw TessivoError("Unknown reading \"" + settings.reading +
                           "\" in the metadata field tessivohtml-reading (valid: " + ReadingNameList() + ")");
    options.Reading = *reading;
    // An empty name means no dark scheme. The test inside relies on options.Format having been set
    // above.
    if (!settings.darkScheme.empty()) {
        if (options.Format != TOutputFormat::Css)
            throw TessivoError("The metadata field tessivohtml-dark-scheme needs tessivohtml-format css");
        // A second converter takes the dark scheme just so its elements can be read out; applying
        // it to the prototype would disturb the main scheme.
        TTessivoHTML dark;
        NamedScheme(settings.darkScheme, "tessivohtml-dark-scheme").apply(dark);
        options.DarkScheme = dark.Elements();
    }
    options.LineNumbers = settings.lineNumbers;
    options.IdPrefix = settings.idPrefix;
    prototype.SetOutputOptions(std::move(options));
}

void Write(std::string_view text)
{
    // Buffered bytes may fail only when pushed out, so the flush comes before the check; otherwise
    // a full disk could still end in exit code 0.
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    if (!std::cout)
        throw TessivoError("Cannot write standard output");
}

// The scheme names come from the same SchemeNameList as the error for an unknown scheme, so the
// two agree.
std::string UsageText()
{
    return "Usage: pandoc DOC.md --filter tessivohtml-pandoc [-M tessivohtml-scheme=NAME]... -o DOC.html\n"
           "A pandoc filter: highlights the Pascal code blocks (```pascal, delphi,\n"
           "objectpascal, fpc) of documents pandoc writes as HTML, and leaves every\n"
           "other output format alone. Metadata fields (-M KEY=VALUE or YAML):\n"
           "  tessivohtml-scheme        " + SchemeNameList() + " (default: builtin)\n"
           "  tessivohtml-dark-scheme   a second scheme for dark desktops (css only)\n"
           "  tessivohtml-format        css (default) or inline\n"
           "  tessivohtml-reading       modern (default) or classic\n"
           "  tessivohtml-line-numbers  true: number every block's lines (a block's own\n"
           "                            numberLines class numbers that block)\n"
           "  tessivohtml-id-prefix     before every line id of the document\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to precede any input or output on the standard streams.
    std::ios::sync_with_stdio(false);
    // With argc 0 both ends are argv and the list is empty; otherwise the program's name is
    // skipped.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << UsageText();
        return std::cout.flush() ? 0 : 1;
    }
    // A leading dash marks an option, not a format; this returns 2 before any input is read.
    if (args.empty() || args[0].starts_with('-')) {
        std::cerr << FilterName << ": pandoc runs this filter with its output format as the argument"
                  << " (try --help)\n";
        return 2;
    }
    try {
        const std::string json = fileio::ReadStandardInput();
        if (!documents::IsHtmlOutput(args[0])) {
            Write(json);
            return 0;
        }
        documents::PandocDocument document(json);
        TTessivoHTML prototype;
        SetUp(prototype, document.Settings());
        documents::BlockLister lister(prototype);
        std::vector<std::string> notes;
        const int replaced = document.Highlight(lister, notes);
        for (const std::string& note : notes)
            std::cerr << FilterName << ": " << note << '\n';
        // With no block replaced, the text read goes out again, not a re-serialized document.
        Write(replaced > 0 ? document.ToJson() : json);
    } catch (const std::exception& e) {
        std::cerr << FilterName << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
