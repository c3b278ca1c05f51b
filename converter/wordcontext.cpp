#include "wordcontext.h"

#include <cstring>

namespace {

bool IsWordStart(unsigned char c)
{
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_' || c == '&' || c >= 0x80;
}

bool IsWordBody(unsigned char c)
{
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || static_cast<unsigned char>(c - '0') < 10 || c == '_';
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

const std::array<TWordContext::TSymbolStep, 256> TWordContext::SymbolSteps = [] {
    std::array<TSymbolStep, 256> steps{};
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
            const void* close = std::memchr(p + 1, '}', static_cast<std::size_t>(end_ - p - 1));
            p = close ? static_cast<const char*>(close) + 1 : end_;
        } else if (c == '(' && end_ - p >= 2 && p[1] == '*') {
            const char* q = p + 2;
            while (q < end_ && !(*q == '*' && end_ - q >= 2 && q[1] == ')'))
                ++q;
            p = q < end_ ? q + 2 : end_;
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

void TWordContext::ClassWord()
{
    if (prev_ == Prev::Equals && gate_.mode == Mode::Normal) {
        StartHead(false);
        prev_ = Prev::Word;
        gate_.itemStart = false;
    } else {
        Identifier();
    }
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
    if (gate_.mode == Mode::ClassHead) {
        // "packed {$ifdef X} object {$else} record {$endif}": one head.
        if (headStep_ == HeadStep::Start && (id == TWordId::Record || id == TWordId::Class || id == TWordId::Object)) {
            if (id == TWordId::Record && !headPushed_) {
                headPushed_ = true;
                Push(Block::Members);
            }
            prev_ = Prev::Reserved;
            prevWord_ = id;
            return;
        }
        if (id == TWordId::For && (headStep_ == HeadStep::Start || headStep_ == HeadStep::AfterHeritage)) {
            headStep_ = HeadStep::For;
            prev_ = Prev::Reserved;
            prevWord_ = id;
            return;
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
            return;
        }
        gate_.mode = Mode::Normal;  // a body, or a heading without its ';'
        parens_ = modeParens_;
    } else if (gate_.mode == Mode::Property) {
        if (IsTypeWord(id) || (parens_ > modeParens_ && id == TWordId::Const)) {
            prev_ = Prev::Reserved;
            prevWord_ = id;
            return;
        }
        gate_.mode = Mode::Normal;
        parens_ = modeParens_;
    } else if (gate_.mode == Mode::Raise || gate_.mode == Mode::Exports) {
        if (!IsTypeWord(id))
            gate_.mode = Mode::Normal;
    }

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
        if (InStatements()) {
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
    prev_ = Prev::Reserved;
    prevWord_ = id;
    gate_.itemStart = false;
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
        if (parens_ > modeParens_ || headingStep_ != HeadingStep::After || (word.Flags & wfRoutine) == 0)
            return false;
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
    const TWordId id = word.Id;
    if (bracketDirectives_)
        return (word.Flags & wfRoutine) != 0;

    if (gate_.itemStart) {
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

    // Inside a directive's item: external 'm' name 'sin' delayed; and
    // "{$ifdef wince}cdecl{$else}stdcall{$endif};"
    const bool externalClause = itemHead_ == TWordId::External || itemHead_ == TWordId::WeakExternal ||
                                itemHead_ == TWordId::Public || itemHead_ == TWordId::Export;
    if ((externalClause && (word.Flags & wfExternalPart)) || ((listItem_ || externalClause) && (word.Flags & wfRoutine)))
        return true;

    // "syscall sysvbase LibBase 100": the call's convention.
    if ((word.Flags & wfSyscallPart) && prev_ == Prev::Directive && prevWord_ == TWordId::Syscall)
        return true;

    switch (id) {
    case TWordId::External: {
        // A variable's: "acs_map: tacs_map external libncurses name 'acs_map';"
        if (InStatements() || !(prev_ == Prev::Word || prev_ == Prev::Reserved || prev_ == Prev::Close))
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
        break;
    }
    if (word.Flags & wfHint) {
        // After what ends a declaration: a name, a value, a bracket, "end",
        // another hint.
        const bool ends = prev_ == Prev::Word || prev_ == Prev::Literal || prev_ == Prev::Close ||
                          prev_ == Prev::Directive || (prev_ == Prev::Reserved && prevWord_ == TWordId::End);
        return ends && !InStatements() && HintAhead(id, after);
    }
    return false;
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
