#include "wordcontext.h"

#include <cstring>
#include <string_view>

namespace {

bool IsWordStart(unsigned char c)
{
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_' || c == '&' || c >= 0x80;
}

bool IsWordBody(unsigned char c)
{
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || static_cast<unsigned char>(c - '0') < 10 || c == '_';
}

// A directive that opens a clause of names: "external 'm' name 'sin'".
bool IsClauseHead(TWordId id)
{
    return id == TWordId::External || id == TWordId::WeakExternal || id == TWordId::Public || id == TWordId::Export;
}

// A reserved word that counts no block and starts nothing: an operator,
// "string" and other words of a type, "nil".
bool IsTypeWord(TWordId id)
{
    return id == TWordId::None || id == TWordId::String || id == TWordId::File;
}

// What follows a declared name rather than a directive: "Name: T", "A, B",
// "T = ...", "T<X>", "A.B", a call or a parameter list.
bool Declares(char c)
{
    return std::strchr(":,=<>.()]^@", c) != nullptr && c != '\0';
}

}  // namespace

namespace {

bool IsDirectiveNameByte(char c)
{
    return IsWordBody(static_cast<unsigned char>(c));
}

// The word at p in [p, end), and p moved past it.
std::string_view DirectiveWord(const char*& p, const char* end)
{
    const char* start = p;
    while (p < end && IsDirectiveNameByte(*p))
        ++p;
    return {start, static_cast<std::size_t>(p - start)};
}

bool SameFolded(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] | 0x20) != lower[i])
            return false;
    return true;
}

const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

// A mode switch's state after its name: '+', '-', " on", " off"; none is on.
bool SwitchedOn(const char* p, const char* end)
{
    if (p < end && (*p == '+' || *p == '-'))
        return *p == '+';
    const char* q = SkipBlanks(p, end);
    return !SameFolded(DirectiveWord(q, end), "off");
}

}  // namespace

// Free Pascal: "{$mode objfpc}" sets the mode and its switches, nested
// comments among them; "{$modeswitch nestedcomments-}" turns one off.
void TWordContext::ModeDirective(const char* p, const char* end)
{
    const std::string_view name = DirectiveWord(p, end);
    const bool mode = SameFolded(name, "mode");
    if (!mode && !SameFolded(name, "modeswitch"))
        return;
    p = SkipBlanks(p, end);
    const std::string_view value = DirectiveWord(p, end);
    if (mode) {
        struct Mode {
            std::string_view name;
            std::uint16_t bits;
        };
        static constexpr Mode modes[] = {
            {"fpc", fmFpc}, {"default", fmFpc}, {"objfpc", fmObjFpc}, {"delphi", fmDelphi},
            {"delphiunicode", fmDelphiUnicode}, {"tp", fmTp}, {"macpas", fmMacPas}, {"iso", fmIso},
            {"extendedpascal", fmExtendedPascal},
        };
        for (const Mode& m : modes)
            if (SameFolded(value, m.name)) {
                modes_ = m.bits;
                modeNamed_ = true;
                nestsComments_ = (m.bits & fmFpcModes) != 0;
            }
        return;
    }
    const bool on = SwitchedOn(p, end);
    if (SameFolded(value, "nestedcomments"))
        nestsComments_ = on;
    else if (SameFolded(value, "objectivec1") || (SameFolded(value, "objectivec2") && on))
        modes_ = static_cast<std::uint16_t>(on ? modes_ | fmObjectiveC : modes_ & ~fmObjectiveC);
}

const std::array<TWordContext::TSymbolStep, 256> TWordContext::SymbolSteps = [] {
    // Filled, not value-initialised: GCC 12 at -O2 drops the member
    // initialisers of a value-initialised array's elements here, and every
    // symbol outside the table left Prev::Start.
    std::array<TSymbolStep, 256> steps;
    steps.fill(TSymbolStep{0, Prev::Symbol});
    steps['('] = steps['['] = {1, Prev::Open};
    steps[')'] = steps[']'] = {-1, Prev::Close};
    steps[':'] = {0, Prev::Colon};
    steps['.'] = {0, Prev::Dot};
    steps[','] = {0, Prev::Comma};
    steps['='] = {0, Prev::Equals};
    steps[';'] = {0, Prev::Semicolon};
    return steps;
}();

const char* TWordContext::Ahead(const char* p) const
{
    while (p < end_) {
        const auto c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c == 0x7F) {
            ++p;
        } else if (c == '{') {
            // p[1] is readable at the text's end too: its terminator.
            int open = 1;
            const char* close = end_;
            if (nestsComments_ && p[1] != '$')
                close = bytescan::NestedBraceClose(p + 1, end_, open);
            else if (const void* hit = std::memchr(p + 1, '}', static_cast<std::size_t>(end_ - p - 1)))
                close = static_cast<const char*>(hit);
            p = close < end_ ? close + 1 : end_;
        } else if (c == '(' && end_ - p >= 2 && p[1] == '*') {
            int open = 1;
            const char* close = bytescan::StarParenClose(p + 2, end_, nestsComments_ && p[2] != '$', open);
            p = close < end_ ? close + 2 : end_;
        } else if (c == '/' && end_ - p >= 2 && p[1] == '/') {
            while (p < end_ && *p != '\n' && *p != '\r')
                ++p;
        } else if (c == 0xEF && end_ - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBB &&
                   static_cast<unsigned char>(p[2]) == 0xBF) {
            p += 3;  // a byte order mark is whitespace
        } else {
            return p;
        }
    }
    return end_;
}

bool TWordContext::StartsWord(const char* p) const
{
    return p < end_ && IsWordStart(static_cast<unsigned char>(*p));
}

const TModernWord* TWordContext::WordAt(const char* p) const
{
    if (p >= end_ || !IsWordStart(static_cast<unsigned char>(*p)) || *p == '&')
        return nullptr;
    const char* q = p;
    while (q < end_ && IsWordBody(static_cast<unsigned char>(*q)))
        ++q;
    // A word that goes on in a byte from 128 up is no ASCII word of the table.
    if (q == p || (q < end_ && static_cast<unsigned char>(*q) >= 0x80))
        return nullptr;
    return FindModernWord(p, static_cast<std::size_t>(q - p), end_);
}

bool TWordContext::WordAhead(const char* after, TWordId id) const
{
    const TModernWord* word = WordAt(Ahead(after));
    return word && word->Id == id;
}

void TWordContext::PopStatements()
{
    while (InStatements())
        Pop();
}

void TWordContext::StartHeading(bool isOperator)
{
    gate_.mode = Mode::Heading;
    modeParens_ = parens_;
    headingStep_ = HeadingStep::Name;
    headingOperator_ = isOperator;
}

void TWordContext::StartHead(bool pushed)
{
    gate_.mode = Mode::ClassHead;
    modeParens_ = parens_;
    headStep_ = HeadStep::Start;
    headPushed_ = pushed;
    if (pushed)
        Push(Block::Members);
}

bool TWordContext::ControlCharacterAt(const char* after)
{
    Settle();
    // Free Pascal takes "^M" for a character unless a name, nil, ')', ']'
    // or '^' comes before it, or it stands in a type ("PT = ^T"). Among
    // statements that leaves operators, brackets, commas and words such as
    // "of" ("case C of ^C: ..."); among declarations (no operand comes after
    // ':'), a value's opening and, after '=', a character that goes on into
    // a string ("CRLF = ^M^J").
    switch (prev_) {
    case Prev::Literal:
        return true;
    case Prev::Dot: {
        // A range's "..": "^A..^Z". A '.' comes before the caret, so the
        // search back over blanks stops there at the latest.
        const char* q = after - 3;
        while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n')
            --q;
        return q > begin_ && q[0] == '.' && q[-1] == '.';
    }
    case Prev::Word:
    case Prev::Close:
    case Prev::Directive:
    case Prev::Start:
    case Prev::Run:
        return false;
    case Prev::Colon:
        return false;
    case Prev::Semicolon:
    case Prev::Reserved:
        return InStatements();
    case Prev::Assign:
    case Prev::Open:
    case Prev::Comma:
        return true;
    case Prev::Equals:
    case Prev::Symbol:
        break;
    }
    if (InStatements())
        return true;
    // "C = ^M^J;", "C = 'a' + ^M;", "[^A..^Z]"; not "PT = ^T;" or "TList<^T>".
    const char* next = Ahead(after);
    const char c = next < end_ ? *next : ';';
    if (c == '^' || c == '\'' || c == '#' || c == '+')
        return true;
    return prev_ == Prev::Symbol && (c == ';' || c == ')' || c == ',' || c == ']');
}

// A word reserved in some modes is reserved in them, and wherever it acts as
// in them; in a file that names another mode, it is a name.
TElementKind TWordContext::ModeWord(const TModernWord& word, const char* after)
{
    const bool reservedByMode = (word.Modes & modes_) != 0;
    if (word.Flags & wfClassWord) {
        if (reservedByMode || !modeNamed_)
            return ClassWord() || reservedByMode ? ekReservedWord : ekIdentifier;
        Identifier();
        return ekIdentifier;
    }
    if (Acts(word, after)) {
        Acted(word.Id);
        return ekReservedWord;
    }
    if (reservedByMode) {
        Reserved(TWordId::None, after);
        return ekReservedWord;
    }
    Identifier();
    return ekIdentifier;
}

bool TWordContext::ClassWord()
{
    if (prev_ == Prev::Equals && gate_.mode == Mode::Normal) {
        StartHead(false);
        prev_ = Prev::Word;
        gate_.itemStart = false;
        return true;
    }
    Identifier();
    return false;
}

void TWordContext::BeginBody()
{
    gate_.mode = Mode::Normal;
    if (!headPushed_)
        Push(Block::Members);
    // A visibility word may open the body.
    gate_.itemStart = true;
}

void TWordContext::LiteralInMode()
{
    if (gate_.mode == Mode::ClassHead && headStep_ != HeadStep::External)
        BeginBody();
    operandNext_ = false;  // a property specifier's operand
}

void TWordContext::IdentifierInMode()
{
    switch (gate_.mode) {
    case Mode::Heading:
        if (parens_ == modeParens_)
            headingStep_ = HeadingStep::After;
        break;
    case Mode::Property:
        propertyNamed_ = true;
        operandNext_ = false;
        break;
    case Mode::ClassHead:
        if (headStep_ == HeadStep::For)
            headStep_ = HeadStep::ForName;
        else if (headStep_ != HeadStep::Heritage)
            BeginBody();
        break;
    default:
        break;
    }
}

// Inlined into SymbolsInMode, its only caller: a call for every symbol in
// a mode (headings, properties, class heads) cost five million instructions
// in forty megabytes.
TESSIVO_ALWAYS_INLINE bool TWordContext::SymbolInMode(char c, char next)
{
    const bool assign = c == ':' && next == '=';
    switch (gate_.mode) {
    case Mode::ClassHead:
        if (headStep_ == HeadStep::Heritage) {
            if (c == '(' || c == '[')
                ++parens_;
            else if ((c == ')' || c == ']') && parens_ > modeParens_ && --parens_ == modeParens_)
                headStep_ = HeadStep::AfterHeritage;
            break;
        }
        if (c == '(' && (headStep_ == HeadStep::Start || headStep_ == HeadStep::External)) {
            headStep_ = HeadStep::Heritage;
            modeParens_ = parens_++;
            break;
        }
        if (c == '.' && headStep_ == HeadStep::ForName) {
            headStep_ = HeadStep::For;
            break;
        }
        // "TFoo = class;", "EFoo = class(Exception);": no body.
        if (c == ';' && !headPushed_ && headStep_ != HeadStep::For && headStep_ != HeadStep::ForName) {
            gate_.mode = Mode::Normal;
            Semicolon();
            return false;
        }
        BeginBody();
        {
            const char pair[3] = {c, next, '\0'};
            if (InStatements())
                prev_ = SymbolSteps[static_cast<unsigned char>(c)].After;
            else
                DeclarationSymbol(pair, pair + 1);
        }
        if (assign) {
            prev_ = Prev::Assign;
            return true;
        }
        return false;
    case Mode::Heading:
        if (c == '(' || c == '[') {
            ++parens_;
        } else if (c == ')' || c == ']') {
            if (parens_ > modeParens_ && --parens_ == modeParens_)
                headingStep_ = HeadingStep::After;
        } else if (parens_ > modeParens_) {
            // parameters
        } else if (c == ';') {
            gate_.mode = Mode::Normal;
            Semicolon();
            afterHeading_ = true;
            return false;
        } else if (headingStep_ == HeadingStep::Name && headingOperator_) {
            // The operator's own symbol, ":=" and "=" too.
            headingStep_ = HeadingStep::After;
        } else if (c == ':') {
            if (!assign)
                headingStep_ = HeadingStep::Result;
        } else if (c == '=') {
            // "P: procedure = nil": the heading is over.
            gate_.mode = Mode::Normal;
        } else if (c == '.') {
            headingStep_ = HeadingStep::Name;
        }
        break;
    case Mode::Property:
        if (c == '(' || c == '[') {
            ++parens_;
        } else if (c == ')' || c == ']') {
            if (parens_ > modeParens_)
                --parens_;
        } else if (c == ';' && parens_ == modeParens_) {
            gate_.mode = Mode::Normal;
            Semicolon();
            afterProperty_ = true;
            return false;
        }
        break;
    case Mode::Raise:
    case Mode::Exports:
        if (c == '(' || c == '[') {
            ++parens_;
        } else if (c == ')' || c == ']') {
            if (parens_ > modeParens_)
                --parens_;
        } else if (c == ';') {
            gate_.mode = Mode::Normal;
            Semicolon();
            return false;
        }
        break;
    case Mode::Normal:
        break;
    }
    prev_ = assign ? Prev::Assign : SymbolSteps[static_cast<unsigned char>(c)].After;
    gate_.itemStart = false;
    return assign;
}

const char* TWordContext::SymbolsInMode(const char* p, const char* end)
{
    for (; p < end; ++p) {
        // The mode ended at an earlier symbol of the run: the rest is the
        // caller's.
        if (gate_.mode == Mode::Normal)
            return p;
        // ":=" is one symbol; its '=' is skipped here.
        if (SymbolInMode(*p, p + 1 < end ? p[1] : '\0'))
            ++p;
    }
    return end;
}

void TWordContext::Reserved(TWordId id, const char* after)
{
    if (gate_.mode != Mode::Normal && ReservedInMode(id))
        return;

    // A section or a declaration never starts inside brackets: any left
    // open are closed.
    switch (id) {
    case TWordId::Type:
    case TWordId::Uses:
    case TWordId::Label:
    case TWordId::Resourcestring:
    case TWordId::Threadvar:
    case TWordId::Exports:
    case TWordId::Property:
        parens_ = depth_ > 0 && depth_ <= MaxDepth ? parensOf_[depth_ - 1] : 0;
        break;
    default:
        break;
    }
    if (!CountsBlocks(id))
        StartsDeclaration(id, after);

    prev_ = Prev::Reserved;
    prevWord_ = id;
    // A member section may open right after a nested section's word, one
    // left empty: "var private F: Integer;". The section ends a heading's
    // directives.
    const bool section = id == TWordId::Type || id == TWordId::Var || id == TWordId::Const;
    gate_.itemStart = section && InMembers();
    if (gate_.itemStart)
        afterHeading_ = false;
}

// A reserved word in a mode: true when the mode took it, the word noted;
// else the mode may have ended.
TESSIVO_ALWAYS_INLINE bool TWordContext::ReservedInMode(TWordId id)
{
    if (gate_.mode == Mode::ClassHead) {
        // "packed {$ifdef X} object {$else} record {$endif}": one head.
        if (headStep_ == HeadStep::Start && (id == TWordId::Record || id == TWordId::Class || id == TWordId::Object)) {
            if (id == TWordId::Record && !headPushed_) {
                headPushed_ = true;
                Push(Block::Members);
            }
            prev_ = Prev::Reserved;
            prevWord_ = id;
            return true;
        }
        if (id == TWordId::For && (headStep_ == HeadStep::Start || headStep_ == HeadStep::AfterHeritage)) {
            headStep_ = HeadStep::For;
            prev_ = Prev::Reserved;
            prevWord_ = id;
            return true;
        }
        if (id == TWordId::Of && headStep_ == HeadStep::Start && !headPushed_) {
            gate_.mode = Mode::Normal;  // "class of TFoo": a class reference, no body
        } else if (headStep_ != HeadStep::Heritage) {
            BeginBody();
        }
    }
    if (gate_.mode == Mode::Heading) {
        // Parameters ("const", "var", a procedural type), "string" and other
        // type words, "of object", an operator's own word ("operator and")
        // keep the heading going. Any other word in the parameters means
        // they were left open (branches of conditional code): they end.
        const bool parameters = parens_ > modeParens_;
        if (IsTypeWord(id) || id == TWordId::Of || id == TWordId::Object ||
            (parameters && (id == TWordId::Const || id == TWordId::Var || id == TWordId::Procedure ||
                            id == TWordId::Function || id == TWordId::Packed))) {
            if (parens_ == modeParens_)
                headingStep_ = HeadingStep::After;
            prev_ = Prev::Reserved;
            prevWord_ = id;
            gate_.itemStart = false;
            return true;
        }
        gate_.mode = Mode::Normal;  // a body, or a heading without its ';'
        parens_ = modeParens_;
    } else if (gate_.mode == Mode::Property) {
        if (IsTypeWord(id) || (parens_ > modeParens_ && id == TWordId::Const)) {
            prev_ = Prev::Reserved;
            prevWord_ = id;
            return true;
        }
        gate_.mode = Mode::Normal;
        parens_ = modeParens_;
    } else if (gate_.mode == Mode::Raise || gate_.mode == Mode::Exports) {
        if (!IsTypeWord(id))
            gate_.mode = Mode::Normal;
    }
    return false;
}

// The words that open, change or close a block: true for one of them.
TESSIVO_ALWAYS_INLINE bool TWordContext::CountsBlocks(TWordId id)
{
    switch (id) {
    case TWordId::Begin:
        Push(Block::Statements);
        break;
    case TWordId::Try:
        Push(Block::Try);
        break;
    case TWordId::Case:
        // A record's variant part has no end of its own.
        if (InStatements())
            Push(Block::Statements);
        break;
    case TWordId::End:
        Pop();
        break;
    case TWordId::Except:
        if (Top() == Block::Try && InStatements())
            blocks_[depth_ - 1] = Block::Except;
        break;
    case TWordId::Finally:
        if (Top() == Block::Try && InStatements())
            blocks_[depth_ - 1] = Block::Statements;
        break;
    default:
        return false;
    }
    return true;
}

// The words that start a type, a section, a heading, a property, a raise or
// an exports clause.
TESSIVO_ALWAYS_INLINE void TWordContext::StartsDeclaration(TWordId id, const char* after)
{
    switch (id) {
    case TWordId::Record:
    case TWordId::Class:
    case TWordId::Object:
    case TWordId::Interface:
    case TWordId::Dispinterface: {
        // A type's head and body; not "class function", "of object", a
        // unit's interface or a generic constraint "<T: class>".
        const bool typeWord = prev_ == Prev::Equals || (prev_ == Prev::Reserved && prevWord_ == TWordId::Packed);
        const char* next = Ahead(after);
        const bool constraint = next < end_ && (*next == '>' || *next == ',');
        if (id == TWordId::Interface && !typeWord) {
            depth_ = 0;  // the unit's section
            Recount();
            parens_ = 0;
        } else if (!constraint && (typeWord || id == TWordId::Record)) {
            StartHead(id == TWordId::Record);
        }
        break;
    }
    case TWordId::Implementation:
        depth_ = 0;
        Recount();
        parens_ = 0;
        break;
    case TWordId::Initialization:
    case TWordId::Finalization:
        depth_ = 0;
        Recount();
        parens_ = 0;
        Push(Block::Statements);
        break;
    case TWordId::Procedure:
    case TWordId::Function:
    case TWordId::Constructor:
    case TWordId::Destructor:
        // A named routine never starts among statements: the blocks were
        // miscounted (branches of conditional code), and this ends them.
        if (InStatements() && StartsWord(Ahead(after)))
            PopStatements();
        StartHeading(false);
        break;
    case TWordId::Property:
        gate_.mode = Mode::Property;
        modeParens_ = parens_;
        propertyNamed_ = false;
        operandNext_ = false;
        break;
    case TWordId::Raise:
        // Among statements, and in a fragment of them (Clip to clip).
        if (!InMembers()) {
            gate_.mode = Mode::Raise;
            modeParens_ = parens_;
        }
        break;
    case TWordId::Exports:
        gate_.mode = Mode::Exports;
        modeParens_ = parens_;
        break;
    default:
        break;
    }
}

bool TWordContext::Acts(const TModernWord& word, const char* after)
{
    const TWordId id = word.Id;
    // Before a generic type, or a generic method: "TValue.specialize From<T>".
    if (id == TWordId::Specialize)
        return StartsWord(Ahead(after));
    // A member, a qualified name.
    if (prev_ == Prev::Dot)
        return false;
    if (id == TWordId::Reference)
        return (prev_ == Prev::Equals || prev_ == Prev::Colon) && WordAhead(after, TWordId::To);

    switch (gate_.mode) {
    case Mode::ClassHead:
        // Free Pascal: "objcclass external name 'NSFoo' (NSObject)", and on
        // the JVM "class external 'java.lang' name 'Object'".
        if (headStep_ == HeadStep::External && id == TWordId::Name)
            return true;
        if (headStep_ == HeadStep::Start || headStep_ == HeadStep::AfterHeritage) {
            if (id == TWordId::External) {
                headStep_ = HeadStep::External;
                return true;
            }
            if (id == TWordId::Sealed || id == TWordId::Abstract)
                return true;
            if (id == TWordId::Helper) {
                const char* next = Ahead(after);
                return (next < end_ && *next == '(') || WordAhead(after, TWordId::For);
            }
        }
        if (headStep_ == HeadStep::Heritage || headStep_ == HeadStep::For)
            return false;
        BeginBody();
        break;
    case Mode::Heading:
        if (parens_ > modeParens_ || headingStep_ != HeadingStep::After)
            return false;
        // "procedure P external 'c' name 'p';"
        if (IsClauseHead(itemHead_) && (word.Flags & wfExternalPart))
            return true;
        if ((word.Flags & wfRoutine) == 0)
            return false;
        if (IsClauseHead(id))
            itemHead_ = id;
        {
            // "function(X: Integer): Integer cdecl;"; not Free Pascal's result
            // name in "operator + (a, b: T) r: T;".
            const char* next = Ahead(after);
            return !(next < end_ && *next == ':');
        }
    case Mode::Property:
        if (!propertyNamed_ || parens_ > modeParens_ || operandNext_ || prev_ == Prev::Colon)
            return false;
        if (word.Flags & wfProperty) {
            operandNext_ = (word.Flags & wfPropertyOperand) != 0;
            return true;
        }
        if (word.Flags & wfHint)
            return HintAhead(id, after);
        return false;
    case Mode::Raise:
        return id == TWordId::At && parens_ == modeParens_ &&
               !(prev_ == Prev::Reserved && prevWord_ == TWordId::Raise);
    case Mode::Exports:
        return (id == TWordId::Name || id == TWordId::Index || id == TWordId::Resident) && prev_ != Prev::Comma &&
               prev_ != Prev::Reserved;
    case Mode::Normal:
        break;
    }
    return ActsInNormal(word, after);
}

bool TWordContext::ActsInNormal(const TModernWord& word, const char* after)
{
    if (bracketDirectives_) {
        // [public, alias: 'P'], [external name 'P'], [external 'lib' name 'P']
        const bool part = (word.Flags & wfExternalPart) && (prev_ == Prev::Directive || prev_ == Prev::Literal);
        return (word.Flags & wfRoutine) != 0 || part;
    }

    if (gate_.itemStart)
        return ActsAtItemStart(word, after);
    return ActsInItem(word, after);
}

// At the start of a declaration's item, after a ';' (or a section's word).
TESSIVO_ALWAYS_INLINE bool TWordContext::ActsAtItemStart(const TModernWord& word, const char* after)
{
    const TWordId id = word.Id;
    const char* next = Ahead(after);
    const char c = next < end_ ? *next : ';';
    if ((word.Flags & wfColonOperand) && c == ':' && !(end_ - next >= 2 && next[1] == '=')) {
        // Free Pascal: "procedure P; public; alias: 'P';", "compilerproc: fpc_in_x;"
        if (!afterHeading_)
            return false;
        const char* value = Ahead(next + 1);
        return directiveItem_ = value < end_ && (*value == '\'' || StartsWord(value));
    }
    if (id == TWordId::Strict) {
        if (!(InMembers() || depth_ == 0))
            return false;
        const TModernWord* following = WordAt(next);
        const bool acts = following && (following->Id == TWordId::Private || following->Id == TWordId::Protected);
        keepItemStart_ = acts;
        return acts;
    }
    if (id == TWordId::Operator && (depth_ == 0 || InMembers())) {
        // Free Pascal's "operator + (a, b: T) r: T;", also "operator = (...)"
        // and "operator := (...)"; not "operator: Integer" or "operator = 5".
        const bool assign = c == ':' && end_ - next >= 2 && next[1] == '=';
        if (c == ',' || c == ';' || c == '.' || (c == ':' && !assign))
            return false;
        if (c == '=' || assign) {
            const char* open = Ahead(next + (assign ? 2 : 1));
            if (!(open < end_ && *open == '('))
                return false;
        }
        StartHeading(true);
        return true;
    }
    // "P: function(X: Integer): Integer; cdecl = nil;"
    const bool initialised = c == '=' && afterHeading_ && (word.Flags & wfRoutine);
    if (Declares(c) && !initialised)
        return false;
    // "public" outside a class is Free Pascal's directive: "public name 'P'".
    if ((word.Flags & wfVisibility) && (InMembers() || (depth_ == 0 && !(word.Flags & wfRoutine)))) {
        // The next word may start the section's members, or be another
        // visibility word.
        keepItemStart_ = true;
        return true;
    }
    if (word.Flags & wfRoutine) {
        itemHead_ = id;
        directiveItem_ = true;
        listItem_ = afterHeading_;
        return true;
    }
    if (id == TWordId::Default && afterProperty_)
        return true;
    if (id == TWordId::Generic)
        return StartsWord(next);
    return false;
}

// Anywhere else: inside a directive's item, or by the word's own rule.
TESSIVO_ALWAYS_INLINE bool TWordContext::ActsInItem(const TModernWord& word, const char* after)
{
    const TWordId id = word.Id;
    // Inside a directive's item: external 'm' name 'sin' delayed; and
    // "{$ifdef wince}cdecl{$else}stdcall{$endif};"
    // "cdecl external name 'atexit'": a clause may open inside the item.
    const bool externalClause = IsClauseHead(itemHead_);
    if (externalClause && (word.Flags & wfExternalPart))
        return true;
    if ((listItem_ || externalClause) && (word.Flags & wfRoutine)) {
        if (IsClauseHead(id))
            itemHead_ = id;
        return true;
    }

    // "syscall sysvbase LibBase 100": the call's convention.
    if ((word.Flags & wfSyscallPart) && prev_ == Prev::Directive && prevWord_ == TWordId::Syscall)
        return true;
    if (word.Flags & wfHint) {
        // After what ends a declaration: a name, a value, a bracket, "end",
        // "string", another hint.
        const bool ends = prev_ == Prev::Word || prev_ == Prev::Literal || prev_ == Prev::Close ||
                          prev_ == Prev::Directive ||
                          (prev_ == Prev::Reserved && (prevWord_ == TWordId::End || prevWord_ == TWordId::String ||
                                                       prevWord_ == TWordId::File));
        return ends && !InStatements() && HintAhead(id, after);
    }
    return ActsByItself(id, after);
}

// The words with a rule of their own.
TESSIVO_ALWAYS_INLINE bool TWordContext::ActsByItself(TWordId id, const char* after)
{
    switch (id) {
    case TWordId::Assembler: {
        // "assembler; asm": also where branches of conditional code left a
        // begin open.
        const char* next = Ahead(after);
        return next < end_ && *next == ';' && WordAhead(next + 1, TWordId::Asm);
    }
    case TWordId::Public:
    case TWordId::Export:
        if (InMembers())
            return false;
        [[fallthrough]];
    case TWordId::External:
    case TWordId::WeakExternal:
    case TWordId::Cvar: {
        // A variable's, before its ';': "acs_map: tacs_map external libncurses
        // name 'acs_map';", "COLORS: cint cvar; external;", after its type
        // (not "unit export;").
        const bool typed = prev_ == Prev::Word || prev_ == Prev::Close ||
                           (prev_ == Prev::Reserved && (prevWord_ == TWordId::String || prevWord_ == TWordId::File));
        if (InStatements() || !typed)
            return false;
        const char* next = Ahead(after);
        if (next < end_ && Declares(*next))
            return false;
        itemHead_ = id;
        return true;
    }
    case TWordId::On:
        return Top() == Block::Except && InStatements() &&
               (prev_ == Prev::Semicolon || (prev_ == Prev::Reserved && prevWord_ == TWordId::Except)) &&
               StartsWord(Ahead(after));
    case TWordId::Operator:
        if (prev_ == Prev::Reserved && prevWord_ == TWordId::Class) {
            StartHeading(false);  // class operator Add(...): a named one
            return true;
        }
        if (depth_ == 0 && (prev_ == Prev::Reserved || prev_ == Prev::Start)) {
            const char* next = Ahead(after);
            if (next < end_ && (*next == ',' || *next == ';' || (*next == ':' && !(end_ - next >= 2 && next[1] == '='))))
                return false;
            StartHeading(true);
            return true;
        }
        return false;
    case TWordId::Generic:
        return !InStatements() && (prev_ == Prev::Reserved || prev_ == Prev::Start) && StartsWord(Ahead(after));
    case TWordId::Helper:
        // Free Pascal: TFoo = type helper for Integer
        if (prev_ == Prev::Reserved && prevWord_ == TWordId::Type && WordAhead(after, TWordId::For)) {
            StartHead(false);
            return true;
        }
        return false;
    case TWordId::Absolute: {
        if (InStatements() || !(prev_ == Prev::Word || prev_ == Prev::Reserved || prev_ == Prev::Close))
            return false;
        const char* next = Ahead(after);
        // "X: Integer absolute Y", "absolute $40", "absolute (Base + 4)"
        return next < end_ &&
               (StartsWord(next) || static_cast<unsigned char>(*next - '0') < 10 || *next == '$' || *next == '(');
    }
    default:
        return false;
    }
}

bool TWordContext::HintAhead(TWordId id, const char* after) const
{
    // A hint is the last thing of a declaration: before its ';', its initial
    // value's '=', a record's ')' or "end", or another hint; deprecated may
    // carry a text.
    const char* next = Ahead(after);
    if (next == end_ || *next == ';' || *next == '=' || *next == ')' || (id == TWordId::Deprecated && *next == '\''))
        return true;
    const TModernWord* word = WordAt(next);
    return word && ((word->Flags & wfHint) || word->Name == "library" || word->Id == TWordId::End);
}
