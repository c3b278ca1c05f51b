// Where the modern reading's directive words act as directives: a small state
// machine over the token stream, not a parser. It follows what Pascal's
// declarations look like from token to token (a routine heading and the
// directives after it, a property, the head and body of a class or record, an
// except block, a raise, an exports clause) and keeps a stack of the blocks
// that close with "end". Internal to the converter library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <bit>
#include <cstring>

#include "lexicon.h"
#include "tessivohtml.h"

class TWordContext {
public:
    // [begin, end): the text, for the few decisions that look past a word.
    TWordContext(const char* begin, const char* end) : begin_(begin), end_(end) {}

    // A word that is no entry of ModernWords: an identifier, escaped or not.
    TESSIVO_ALWAYS_INLINE void Identifier()
    {
        if (gate_.mode != Mode::Normal)
            IdentifierInMode();
        // A word of no list among a heading's directives ("cvar",
        // "compilerproc", a macro) is one of them all the same.
        if (gate_.itemStart && afterHeading_)
            listItem_ = directiveItem_ = true;
        prev_ = Prev::Word;
        gate_.itemStart = false;
    }

    // The word whose text ends at after, by its ModernWordLookup (0: none of
    // ModernWords): ekReservedWord or ekIdentifier.
    TESSIVO_ALWAYS_INLINE TElementKind Word(unsigned lookup, const char* after)
    {
        // Identifiers and the reserved words that change nothing here are
        // most words: away from a mode and an item's start they take one
        // path, with no branch between them. The state is tested first, on
        // its own: it is known as soon as the word starts, while the lookup
        // comes late, and a wrong guess on it costs the more the later it
        // is known. The lookup's test then only parts the few words that
        // count from the rest.
        const std::uint32_t gate = GateBits() & WordGate;
        if (gate == 0) [[likely]] {
            if ((lookup & wlSpecial) == 0) [[likely]] {
                // By arithmetic, not a choice: reserved or not is no better
                // than a guess, and the writer takes the kind as an index.
                const unsigned reserved = (lookup / wlPlainReserved) & 1;
                prev_ = static_cast<Prev>(static_cast<unsigned>(Prev::Word) + 2 * reserved);
                prevWord_ = static_cast<TWordId>(lookup >> 10);
                return static_cast<TElementKind>(ekIdentifier - reserved);
            }
            // "begin" and "end", most of the words that count blocks, only
            // count outside the modes.
            const auto id = static_cast<TWordId>(lookup >> 10);
            if (id == TWordId::Begin || id == TWordId::End) {
                if (id == TWordId::Begin)
                    Push(Block::Statements);
                else
                    Pop();
                prev_ = Prev::Reserved;
                prevWord_ = id;
                return ekReservedWord;
            }
            return SlowWord(lookup, after);
        }
        // An identifier in a mode (a heading's or a property's name, a type)
        // or at an item's start.
        if ((lookup & 0xFF) == 0) {
            Identifier();
            return ekIdentifier;
        }
        return SlowWord(lookup, after);
    }

    // Out of line: kept out of the scan's loop, which it would only crowd.
    TESSIVO_NOINLINE TElementKind SlowWord(unsigned lookup, const char* after)
    {
        Settle();
        return Word(ModernWords[(lookup & 0xFF) - 1], after);
    }

    // A word of ModernWords whose text ends at after: ekReservedWord or
    // ekIdentifier.
    TElementKind Word(const TModernWord& word, const char* after)
    {
        if (word.Flags & wfReserved) {
            Reserved(word.Id, after);
            return ekReservedWord;
        }
        if (word.Flags & (wfClassWord | wfModeReserved))
            return ModeWord(word, after);
        if (Acts(word, after)) {
            Acted(word.Id);
            return ekReservedWord;
        }
        Identifier();
        return ekIdentifier;
    }

    // A string, character or number.
    TESSIVO_ALWAYS_INLINE void Literal()
    {
        if ((GateBits() & ModeGate) != 0)
            LiteralInMode();
        prev_ = Prev::Literal;
        gate_.itemStart = false;
    }

    // A run of symbol characters, [p, end).
    TESSIVO_ALWAYS_INLINE void Symbols(const char* p, const char* end)
    {
        std::uint32_t gate = GateBits();
        // A symbol outside the modes never starts one: the test holds for the
        // run. A mode may end in it, and the rest is read as outside.
        if ((gate & ModeGate) != 0) [[unlikely]] {
            p = SymbolsInMode(p, end);
            if (p == end)
                return;
            gate = GateBits();
        }
        if (gate == StatementsGate) {
            // Among statements outside the modes only the last symbol counts
            // (";" and ":=" before "on", "=" and ":" before "reference"), and
            // only when a word looks back at it; a raise, a heading, keep
            // their brackets in their modes.
            prev_ = Prev::Run;
            runEnd_ = end;
            return;
        }
        for (; p < end; ++p)
            p += DeclarationSymbol(p, end);
    }

    // The directive [p, end) ({$...} or (*$...*)): {$mode ...} and
    // {$modeswitch ...} change which words are reserved and whether
    // comments nest.
    void Directive(const char* p, const char* end)
    {
        const std::size_t name = *p == '{' ? 2 : 3;
        if (static_cast<std::size_t>(end - p) > name && (p[name] | 0x20) == 'm')
            ModeDirective(p + name, end);
    }

    // Whether "^M" (or another caret and character) ending at after is a
    // control character, where an operand comes; else a caret.
    bool ControlCharacterAt(const char* after);

    // Whether comments nest, as in Free Pascal's modes fpc and objfpc.
    bool NestsComments() const { return nestsComments_; }

    // The end that closes an asm block (whose asm pushed nothing).
    void AsmEnded()
    {
        prev_ = Prev::Reserved;
        prevWord_ = TWordId::End;
        gate_.itemStart = false;
    }

    // How many blocks are open; for tests.
    int Depth() const { return depth_; }

private:
    // The kinds of block that close with "end".
    enum class Block : std::uint8_t {
        Statements,  // begin, case, initialization, a try's finally part
        Try,         // a try's statements
        Except,      // a try's except part, where "on" starts a handler
        Members,     // the body of a class, object, interface or record
    };
    // What the token stream is in besides its blocks.
    enum class Mode : std::uint8_t {
        Normal,
        Heading,    // a routine heading or procedural type, up to its ';'
        Property,   // a property declaration, up to its ';'
        ClassHead,  // after class/object/interface/record: sealed, helper, heritage
        Raise,      // a raise statement: "at" after its expression
        Exports,    // an exports clause: name, index, resident
    };
    // The previous significant token.
    enum class Prev : std::uint8_t {
        Start, Semicolon, Colon, Assign, Equals, Comma, Dot, Open, Close, Symbol, Word, Directive, Reserved, Literal,
        Run,  // the symbols among statements that end at runEnd_, not yet looked at
    };
    // What a symbol byte does outside the modes: the bracket depth it
    // changes, and what it leaves as the previous token.
    struct TSymbolStep {
        std::int8_t Parens = 0;
        Prev After = Prev::Symbol;
    };
    static const std::array<TSymbolStep, 256> SymbolSteps;
    // Steps of a heading and of a class head.
    enum class HeadingStep : std::uint8_t { Name, After, Result };
    enum class HeadStep : std::uint8_t { Start, External, Heritage, AfterHeritage, For, ForName };

    static constexpr int MaxDepth = 64;

    bool InStatements() const { return gate_.statements; }
    // What the previous token was, when it was a run of symbols among
    // statements. Statements follow a word ("begin"), so the byte before a
    // run's last one is readable; a ':' there is the run's own.
    void Settle()
    {
        if (prev_ != Prev::Run)
            return;
        const bool assign = runEnd_[-2] == ':' && runEnd_[-1] == '=';
        prev_ = assign ? Prev::Assign : SymbolSteps[static_cast<unsigned char>(runEnd_[-1])].After;
    }
    // After every change of the blocks.
    void Recount() { gate_.statements = depth_ > 0 && depth_ <= MaxDepth && blocks_[depth_ - 1] != Block::Members; }
    bool InMembers() const { return depth_ > 0 && depth_ <= MaxDepth && blocks_[depth_ - 1] == Block::Members; }
    Block Top() const { return depth_ > 0 && depth_ <= MaxDepth ? blocks_[depth_ - 1] : Block::Statements; }

    // One symbol outside the modes at p, among declarations; 1 when it was
    // ":=", whose '=' is then taken too.
    TESSIVO_ALWAYS_INLINE int DeclarationSymbol(const char* p, const char* end)
    {
        const char c = *p;
        const TSymbolStep step = SymbolSteps[static_cast<unsigned char>(c)];
        parens_ += step.Parens;
        parens_ = parens_ < 0 ? 0 : parens_;
        if (c == ';') {
            Semicolon();
            return 0;
        }
        // Free Pascal's bracketed directives: procedure P; [public, alias: 'P'];
        if (c == '[' && gate_.itemStart && afterHeading_)
            bracketDirectives_ = directiveItem_ = true;
        bracketDirectives_ = bracketDirectives_ && parens_ != 0;
        gate_.itemStart = false;
        // p[1] is readable even at the text's end: its terminator.
        const bool assign = (c == ':') & (p[1] == '=') & (p + 1 < end);
        prev_ = assign ? Prev::Assign : step.After;
        return assign;
    }

    TESSIVO_ALWAYS_INLINE void Semicolon()
    {
        // Each ';' outside brackets in declarations starts an item, where a
        // routine's or a variable's directive may stand. A heading's
        // directives go on while the items are directives.
        gate_.itemStart = parens_ == 0 && !InStatements();
        if (!directiveItem_)
            afterHeading_ = false;
        directiveItem_ = false;
        listItem_ = false;
        afterProperty_ = false;
        itemHead_ = TWordId::None;
        prev_ = Prev::Semicolon;
    }
    void ModeDirective(const char* p, const char* end);
    TElementKind ModeWord(const TModernWord& word, const char* after);
    // After a directive word that acted.
    void Acted(TWordId id)
    {
        prev_ = Prev::Directive;
        prevWord_ = id;
        gate_.itemStart = keepItemStart_;
        keepItemStart_ = false;
    }
    void IdentifierInMode();
    void LiteralInMode();
    // Where the mode ended in [p, end), or end.
    const char* SymbolsInMode(const char* p, const char* end);
    // True when the '=' of ":=" (next) was taken too.
    bool SymbolInMode(char c, char next);
    void Reserved(TWordId id, const char* after);
    bool ReservedInMode(TWordId id);
    bool CountsBlocks(TWordId id);
    void StartsDeclaration(TWordId id, const char* after);
    bool Acts(const TModernWord& word, const char* after);
    bool ActsInNormal(const TModernWord& word, const char* after);
    bool ActsAtItemStart(const TModernWord& word, const char* after);
    bool ActsInItem(const TModernWord& word, const char* after);
    bool ActsByItself(TWordId id, const char* after);
    void BeginBody();
    void StartHead(bool pushed);
    bool ClassWord();
    void StartHeading(bool isOperator);
    void Push(Block block)
    {
        if (depth_ < MaxDepth) {
            blocks_[depth_] = block;
            parensOf_[depth_] = parens_;
        }
        ++depth_;
        Recount();
    }
    void Pop()
    {
        if (depth_ == 0)
            return;
        --depth_;
        // Brackets left open inside the block (a heading cut short) close with it.
        if (depth_ < MaxDepth)
            parens_ = parensOf_[depth_];
        Recount();
    }
    void PopStatements();

    // The first byte after p that is no blank and no comment; end_ when none.
    const char* Ahead(const char* p) const;
    // The modern word at p (after Ahead), or null.
    const TModernWord* WordAt(const char* p) const;
    bool StartsWord(const char* p) const;
    // Whether the word after `after` is the one given.
    bool WordAhead(const char* after, TWordId id) const;
    bool HintAhead(TWordId id, const char* after) const;

    const char* const begin_;
    const char* const end_;
    // The file's mode ({$mode objfpc}: fmObjFpc) and Objective-C's mode
    // switch; 0 until a directive names them.
    std::uint16_t modes_ = 0;
    bool modeNamed_ = false;  // a {$mode} directive was read
    bool nestsComments_ = false;
    Block blocks_[MaxDepth]{};
    int parensOf_[MaxDepth]{};  // the bracket depth when each block opened
    int depth_ = 0;  // may pass MaxDepth: the blocks beyond count but are not kept
    int parens_ = 0;  // ( and [ open
    // What the fast paths test, together as one word: a mode, the start of an
    // item (either sends a word past its fast path), statements (where a
    // symbol only leaves itself as the previous token).
    struct TGate {
        Mode mode = Mode::Normal;
        bool itemStart = false;
        bool statements = false;
        std::uint8_t unused = 0;
    };
    static_assert(sizeof(TGate) == 4);
    static_assert(static_cast<int>(Prev::Reserved) == static_cast<int>(Prev::Word) + 2 &&
                      ekReservedWord == ekIdentifier - 1 && wlPlainReserved == 0x100,
                  "Word's fast path computes the previous token and the kind");
    std::uint32_t GateBits() const { return std::bit_cast<std::uint32_t>(gate_); }
    static constexpr std::uint32_t WordGate = std::bit_cast<std::uint32_t>(TGate{Mode{0xFF}, true, false, 0});
    static constexpr std::uint32_t ModeGate = std::bit_cast<std::uint32_t>(TGate{Mode{0xFF}, false, false, 0});
    static constexpr std::uint32_t StatementsGate = std::bit_cast<std::uint32_t>(TGate{Mode::Normal, false, true, 0});
    TGate gate_;
    int modeParens_ = 0;  // the bracket depth when the mode began
    Prev prev_ = Prev::Start;
    const char* runEnd_ = nullptr;  // with Prev::Run
    TWordId prevWord_ = TWordId::None;
    // The directive that opened the item being read ("external" ... name).
    TWordId itemHead_ = TWordId::None;
    HeadingStep headingStep_ = HeadingStep::Name;
    bool headingOperator_ = false;
    HeadStep headStep_ = HeadStep::Start;
    bool headPushed_ = false;  // a record's body is pushed at once
    bool keepItemStart_ = false;  // a visibility word: another one, or a member, may follow
    bool afterProperty_ = false;      // the item just ended was a property
    bool afterHeading_ = false;       // ... a routine heading: [public, alias: 'x'] may follow
    bool directiveItem_ = false;      // the item being read is a directive
    bool listItem_ = false;           // ... one of a heading's directives
    bool bracketDirectives_ = false;  // inside such brackets
    bool operandNext_ = false;        // a property specifier's operand comes next
    bool propertyNamed_ = false;      // the property's name was read
};
