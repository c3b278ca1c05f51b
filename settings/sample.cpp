/*
 * Supplies the preview's sample text and turns a source into the page to show. PreviewPart trims a
 * partial source to whole lines; RenderPreview gives the converter its options, source and empty
 * page texts, runs it, and only then reads the HTML, wrapping it if it is a fragment.
 */
#include "sample.h"

#include "outputchoice.h"

const std::string_view SampleSource =
    "{ Syntax Highlighting }\r\n"
    "{$R *.dfm}\r\n"
    "procedure TForm1.Button1Click(Sender: TObject);\r\n"
    "var\r\n"
    "  Number, I, X: Integer;\r\n"
    "begin\r\n"
    "  Number := 12356;\r\n"
    "  Caption := 'The number is ' + IntToStr(Number);\r\n"
    "  asm\r\n"
    "    MOV AX,1234H\r\n"
    "    MOV Number,AX\r\n"
    "  end;\r\n"
    "  X := 10;\r\n"
    "\r\n"
    "  for I := 0 to Number do\r\n"
    "  begin\r\n"
    "    Inc(X);\r\n"
    "    Dec(X);\r\n"
    "    X := X + 1.0;\r\n"
    "    ListBox1.Items.Add(IntToStr(X));\r\n"
    "  end;\r\n"
    "end;\r\n";

std::string_view PreviewPart(std::string_view start, bool whole)
{
    if (whole)
        return start;
    // Finds the last CR or LF, whichever comes later: "ab\r\ncd" has it at index 3, so the first 4
    // characters, "ab\r\n", are kept.
    const std::size_t lastBreak = start.find_last_of("\r\n");
    return lastBreak == std::string_view::npos ? start : start.substr(0, lastBreak + 1);
}

std::string RenderPreview(TTessivoHTML& converter, const TOutputOptions& options, std::string_view source)
{
    converter.SetOutputOptions(options);
    converter.SetPlain(std::string(source));
    converter.SetTitle({});
    converter.SetAddHeader({});
    converter.SetAddBodyStart({});
    converter.SetAddBodyEnd({});
    // Nothing asks this run to stop, so it completes or throws.
    converter.Convert();
    // The preview has no page texts: the source decides the fragment's charset.
    return options.Fragment ? FragmentPage(converter.HTML(), IsValidUtf8(source)) : converter.HTML();
}
