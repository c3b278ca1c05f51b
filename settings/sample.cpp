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

std::string RenderPreview(TTessivoHTML& converter, const TOutputOptions& options)
{
    converter.SetOutputOptions(options);
    converter.SetPlain(std::string(SampleSource));
    converter.SetTitle({});
    converter.SetAddHeader({});
    converter.SetAddBodyStart({});
    converter.SetAddBodyEnd({});
    // The sample holds no HTML and nothing asks this run to stop, so the result
    // needs no look.
    converter.Convert();
    // The sample is ASCII.
    return options.Fragment ? FragmentPage(converter.HTML(), true) : converter.HTML();
}
