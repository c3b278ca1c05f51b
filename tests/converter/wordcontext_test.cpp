// Where the modern reading's directive words act as directives (and are
// reserved) and where they are identifiers. Each row is a source with the
// directive words that act in «»; every other directive word must come out
// an identifier, and the other words as they always do.
#include "lexicon.h"
#include "probe.h"
#include "tessivohtml.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The marks are spelt as UTF-8 bytes, so they match the rows whatever character set the compiler
// assumes for plain literals. Each is two bytes long, which is why code that strips them goes by
// the mark's size and not by one character.
constexpr std::string_view Open = "\xC2\xAB";   // «
constexpr std::string_view Close = "\xC2\xBB";  // »

// True for a word that can be either a directive or an identifier: one found in ModernWords with
// neither wfReserved nor wfClassWord set. A word such as "saveregisters", if the table has no
// entry for it, gives false and so is never marked, whatever kind it comes out as.
bool IsDirectiveWord(std::string_view text)
{
    std::string lower(text);
    // Pascal words ignore case, so "Name" and "name" must find the same entry. The cast to
    // unsigned char is needed because std::tolower is undefined for the negative values a plain
    // char may hold.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first entry with this name decides; later entries of the same name are not looked at.
    for (const TModernWord& word : ModernWords)
        if (word.Name == lower)
            return (word.Flags & (wfReserved | wfClassWord)) == 0;
    return false;
}

// The source with every directive word that came out reserved in «».
std::string Marked(const std::string& source)
{
    // A stream that could not be produced yields "<stopped>", which equals no row, so the failure
    // shows at once that the reading stopped.
    const std::optional<std::string> stream = probe::TokenStream(source);
    if (!stream)
        return "<stopped>";
    std::string out;
    // The output is put together from the tokens' own slices of the source. A row therefore also
    // fails when tokens leave a gap, overlap or come out of order, as blanks and comments must
    // reappear too.
    for (const probe::StreamToken& token : probe::StreamTokens(*stream)) {
        const std::string text = source.substr(token.offset, token.length);
        // Both halves are needed. "begin" is reserved but no directive word, so it stays bare;
        // "Name" in an expression is a directive word but comes out an identifier, so it stays
        // bare as well.
        if (token.kind == "reserved" && IsDirectiveWord(text))
            out += std::string(Open) + text + std::string(Close);
        else
            out += text;
    }
    return out;
}

// Each row serves as input and as expected result: stripped of its marks it is the source, and
// marking that source again must give back the row. A missing mark and one too many both show up
// as a difference in the compared strings.
void Check(const std::vector<std::string>& rows)
{
    for (const std::string& row : rows) {
        std::string source = row;
        // Erases one mark per round until find gives npos. For "«virtual»;" the first pass leaves
        // "virtual»;" and the second "virtual;".
        for (std::string_view mark : {Open, Close})
            for (std::size_t at; (at = source.find(mark)) != std::string::npos;)
                source.erase(at, mark.size());
        SCOPED_TRACE(source);
        // An EXPECT and not an ASSERT, so one bad row does not hide the ones after it.
        EXPECT_EQ(Marked(source), row);
    }
}

TEST(DirectiveWords, AreIdentifiersInExpressionsAndAsNames)
{
    // No row here has a mark, so each source must come back unchanged. The words stand as
    // operands, call names, loop variables, declared names, enumeration values and unit names, and
    // after a dot, where "Obj.Virtual.External" must stay a plain member path.
    Check({
        "begin x := Self.Name + Index; Read(F, Message); Write(Default); end;",
        "begin Register; Exit(Name) end;",
        "var Name, Index: Integer; Read: Boolean; Default: string = 'x';",
        "type TRec = record Name: string; Message: Integer; end;",
        "procedure Read(const Name: string; Index: Integer);",
        "function Name: string;",
        "procedure TFoo.Write;",
        "begin x := Obj.Virtual.External; end;",
        "begin for Reference := 1 to At do; end;",
        "begin if Platform = Deprecated then Helper := Sealed; end;",
        "const Public = 1; Private = 2;",
        "type TColor = (Name, Index, Read, Write);",
        "uses Name, Index;",
        "begin Assembler; asm_ := 1; x := assembler; end;",
        "unit export; unit External;",
        // After any symbol, not only those the word context follows.
        "x = y + generic z; a = b * operator c; d = e \\ generic f;",
    });
}

TEST(DirectiveWords, ActInARoutineHeadingsDirectiveList)
{
    // Many rows hold one word in both roles. In the WMPaint row "Message" is a parameter inside
    // the parentheses and a directive after the heading's ';'. Near the end, "Index" follows
    // "virtual;" but is itself followed by ':', so it starts a declaration and must stay bare.
    Check({
        "procedure Paint; «virtual»; «abstract»;",
        "function Sine(X: Double): Double; «cdecl»; «external» 'm' «name» 'sin';",
        "procedure WMPaint(var Message: TMessage); «message» WM_PAINT;",
        "procedure Foo; «overload»; inline;",
        "procedure Foo; «overload»; inline; «deprecated» 'use Bar';",
        "constructor Create(AOwner: TComponent); «override»; «reintroduce»;",
        "class function New: TFoo; «static»;",
        "procedure P; «external» 'lib' «index» 5 «delayed»;",
        "procedure P; «stdcall»; «external» kernel32 «name» 'P';",
        "function F: Integer; «dispid» -4;",
        "procedure P; «forward»;",
        "procedure P; «assembler»; «nostackframe»;",
        // Between a heading's directives: words of no list (another Free
        // Pascal's "saveregisters", a macro) are directives all the same.
        "procedure fpc_x; saveregisters; inline; «overload»;",
        "procedure P; {$ifdef A}«cdecl»{$else}«stdcall»{$endif}; «external» 'x';",
        "function F(X: Integer): Integer; extdecl «stdcall»;",
        // Free Pascal's other calling conventions and directives.
        "procedure P; «vectorcall»; procedure Q; «mwpascal»; «external» 'c' «name» 'q';",
        "function F(A: LongInt): LongInt; «syscall» LibBase 42; function G: LongInt; «syscall» «sysvbase» B 6;",
        "function F: LongInt; «syscall» «legacy» B 6; «cdecl»; var sysv, legacy: Integer;",
        "procedure P; «cppdecl»; «noreturn»; «rtlproc»; «iocheck»; «hardfloat»; «softfloat»; «far16»;",
        "procedure P; «ms_abi_default»; procedure Q; «sysv_abi_cdecl»; «weakexternal» 'c' «name» 'q';",
        "function MoveNext: Boolean; «enumerator» MoveNext;",
        "function Hi(Q: QWord): DWord; [«internproc»: fpc_in_hi_qword]; function SPtr: Pointer; [«internconst»: x];",
        "procedure fpc_delete(var S: RawByteString); «compilerproc»: fpc_in_delete_x_y_z; «rtlproc»;",
        "procedure P; «unimplemented»; procedure Q; noinline; «cdecl»;",
        // A clause may open in the heading or between directives, with no ';'.
        "procedure P; «cdecl» «external» «name» 'atexit'; procedure Q «external» 'x' «name» 'y';",
        "function F: PChar «external» Lib «name» 'f'; S: String «deprecated»; «external» «name» 's';",
        // The heading's directives end at the next declaration.
        "procedure A; «virtual»; Index: Integer;",
        "procedure A; «cdecl»; begin Read(Name); end;",
    });
}

TEST(DirectiveWords, ActInProceduralTypes)
{
    // The directive may follow the type directly or after a ';', and an initial value may still
    // come after it, as in "cdecl = nil". "reference" acts here where "to" follows it.
    Check({
        "type TProc = procedure(X: Integer) of object; «stdcall»;",
        "type TFunc = function(X: Integer): Integer «cdecl»;",
        "var P: function(X: Integer): Integer; «cdecl» = nil;",
        "type TNotify = «reference» to procedure(Sender: TObject);",
        "var F: «reference» to function: Integer;",
    });
}

TEST(DirectiveWords, ActInPropertyDeclarations)
{
    // A specifier acts after the property's name and type, while the word right after a specifier
    // is its operand. So in "property Default: Integer read Index write Name" only "read" and
    // "write" are marked. The array property shows "default" acting after the ';' as well.
    Check({
        "property Name: string «read» FName «write» SetName;",
        "property Read: Boolean «read» FRead «write» FRead «stored» False «default» True;",
        "property Items[Index: Integer]: TItem «read» GetItem; «default»;",
        "property Count: Integer «index» 3 «read» GetCount «nodefault»;",
        "property Name: WideString «readonly» «dispid» 2;",
        "property Intf: IFoo «read» FIntf «implements» IFoo;",
        "property Default: Integer «read» Index «write» Name;",
        "property X: Integer «read» FX «write» FX; «deprecated» 'use Y';",
        "property Caption;",
    });
}

TEST(DirectiveWords, ActAtTheStartOfMemberSections)
{
    // What follows the word decides: "class private FName: string" opens a section, but "class
    // Private: Integer" declares a field, because a ':' comes next. After "var" or "const" inside
    // a class the same test applies, so "var private F" leaves the var section empty and "var
    // Private: Integer" does not.
    Check({
        "type TFoo = class «private» FName: string; «protected» «public» «published» property X; end;",
        "type TFoo = class «strict» «private» FA: Integer; «strict» «protected» FB: Integer; end;",
        "type TRec = record «private» A: Integer; «public» B: Integer; end;",
        "type TFoo = class(TObject) «private» end;",
        "type IFoo = interface ['{00000000-0000-0000-C000-000000000046}'] end;",
        "type TFoo = class «automated» procedure X; end;",
        "type TFoo = class Private: Integer; Public: Integer; end;",
        "type TFoo = class private: Integer; end;",
        // Right after a nested section's word, the section left empty.
        "type T = class type PT = ^T; var «private» F: Integer; «public» end;",
        "type T = class {$ifdef A}«protected» var{$else}var «protected»{$endif} F: T; end;",
        "type T = class var Private: Integer; const Public = 1; end;",
        // Looking ahead past a comment, nested as the mode has it.
        "{$mode objfpc}type T = class «strict» { a { private } } «private» end;",
    });
}

TEST(DirectiveWords, ActInClassAndRecordHeads)
{
    // The head runs from "class" or "record" to the first member. "class(Exception);" and "class
    // of TFoo;" have no body, so the class after them must still open its own sections. The
    // "class" in "TList<T: class>" is a constraint and must not be taken for a class head.
    Check({
        "type TFoo = class «sealed»(TBar) end;",
        "type TFoo = class «abstract» end;",
        "type TH = class «helper» for TFoo «public» procedure X; end;",
        "type TH = record «helper» for Integer «public» function Name: string; end;",
        "type TH = class «helper»(TBase) for TFoo end;",
        "type TOp = record class «operator» Add(A, B: TOp): TOp; end;",
        "type EFoo = class(Exception); TBar = class «private» end;",
        "type TFoo = class; TFooClass = class of TFoo; TBar = class «public» end;",
        "type TFoo = objcclass «external» «name» 'NSFoo' (NSObject) «public» procedure x; «message» 'x'; end;",
        "type TList<T: class> = class «private» end;",
    });
}

TEST(DirectiveWords, ActInExceptRaiseAndExports)
{
    // "on" acts where a handler starts, not in statements nested in one, as "begin On := 1 end"
    // shows. "at" belongs to a raise statement and the ';' ends its reach, so "raise E; At := 1"
    // assigns to a variable. In the exports list "Name" after a comma is an exported routine,
    // while "name" after a routine is a clause.
    Check({
        "try x except «on» E: Exception do Writeln(E.Message); «on» EAbort do ; end;",
        "try except «on» E: Exception do begin On := 1 end; «on» X do end;",
        "begin On := 1; At := 2; end;",
        "begin raise EFoo.Create('x') «at» ReturnAddress; end;",
        "begin raise Exception.CreateFmt(Msg, Args) «at» get_caller_addr(get_frame), get_caller_frame(get_frame) end;",
        "begin raise E; At := 1; end;",
        "raise E «at» Addr; raise Exception.Create('x') «at» get_caller_addr(get_frame);",
        "exports Foo «name» 'foo', Bar «index» 3 «name» 'bar', Name, Baz «resident»;",
    });
}

TEST(DirectiveWords, ActAsHintsAndVariableDirectives)
{
    // A hint follows a complete type or value, and a name stands where a declaration starts. In
    // "var v: Integer platform = 5; platform: Integer;" the same word is first the hint and then
    // the next variable.
    Check({
        "unit Old «deprecated»;",
        "const C = 5 «platform»; D = 6 «deprecated» 'use C';",
        "type TOld = class end «deprecated» 'use TNew';",
        "var v: Integer «platform» = 5; platform: Integer;",
        "var X: Integer «absolute» Y; Port: Byte «absolute» $40; Z: TRegs «absolute» (Base + 4);",
        "var x: cint; «cvar»; «external»;",
        // Before the ';', right after the type.
        "var COLORS: cint «cvar»; «external»; v: Pointer «public» «name» 'v'; s: string «external» 'c' «name» 's';",
        "var y: Integer; «section» '.data'; z: Integer; «public» «name» 'z' «section» '.z';",
        "var Section: string; cvar: Integer; const Enumerator = 5; C = 1 «unimplemented»;",
        "var v: Pointer; «public» «name» 'v';",
        "var acs_map: tacs_map «external» libncurses «name» 'acs_map';",
        "faVolumeId = $08 «platform» «deprecated»;",
        "var S: String «deprecated»; F: file «platform»; T: string = 'x'; U: string; Name: string;",
    });
}

TEST(DirectiveWords, FreePascalForms)
{
    // "operator" acts before the symbol or word it overloads, even at the very start of the
    // source, but is a name before ':' or after it. "specialize" acts even behind a dot, unlike
    // the words in member paths.
    Check({
        "«operator» + (A, B: T) R: T;",
        "implementation «operator» + (A, B: T) R: T; begin end;",
        "; «operator» = (A, B: T) Z: Boolean;",
        "; «operator» := (X: Integer) R: TFoo;",
        "; «operator» and (A, B: T) R: T;",
        "var operator: Integer; x: operator;",
        "procedure P; [«public», «alias»: 'P']; «compilerproc»;",
        "procedure P; [«external» «name» 'FPC_X']; procedure Q; [«public», «alias»: 'q', «external» 'lib' «name» 'y'];",
        "function F: cint; «public»; «alias»: 'f';",
        "type «generic» TList<T> = class end; TInts = «specialize» TList<Integer>;",
        "«generic» function Max<T>(A, B: T): T;",
        "x := TValue.«specialize» From<Integer>(1);",
        "type TH = type «helper» for Integer end;",
    });
}

TEST(DirectiveWords, AsmBlocksHaveNone)
{
    // Inside asm, "name" is an operand. The label "@@end" must not close the block, only the bare
    // "end" does; the marked "virtual" in the first row shows that directives act again once the
    // block is over.
    Check({
        "procedure P; «assembler»; asm mov eax, name end; procedure Q; «virtual»;",
        "asm @@end: jmp @@end end; x := Name;",
    });
}

// Blocks miscounted by branches of conditional code come right again.
TEST(DirectiveWords, MiscountedBlocksComeRightAgain)
{
    // Each row breaks the nesting and then expects a directive to be recognised. In the first,
    // both branches together hold three "begin" but only two "end", so a plain count would still
    // be inside a block at "procedure TFoo.B". In the third, the parenthesis of the first F is
    // never closed before the next heading begins.
    Check({
        "procedure A; begin {$ifdef X} if x then begin {$else} if y then begin {$endif} end; end;\n"
        "procedure TFoo.B; «virtual»;",
        "type TBCD = packed {$ifdef obj} object {$else} record {$endif} F: Integer; end;\n"
        "«operator» = (A, B: TBCD) Z: Boolean;",
        "function F(A: Integer; B\n{$else}\nfunction F(A: Integer): Integer;\nend;\nprocedure X; «cdecl»;",
        "implementation\nprocedure P; «cdecl»;",
        "procedure P; begin {$ifdef A} begin {$else} «assembler»; asm nop end; {$endif} end;",
    });
}

}  // namespace
