// Where the modern reading's directive words act as directives: a small state
// machine over the token stream, not a parser. It follows what Pascal's
// declarations look like from token to token (a routine heading and the
// directives after it, a property, the head and body of a class or record, an
// except block, a raise, an exports clause) and keeps a stack of the blocks
// that close with "end". Internal to the converter library.
#pragma once

#include <array>
#include <cstdint>

#include "lexicon.h"
#include "tessivohtml.h"

class TWordContext {
public:
    // end: the end of the text, for the few decisions that look past a word.
    explicit TWordContext(const char* end) : end_(end) {}

    // A word that is no entry of ModernWords: an identifier, escaped or not.
    TESSIVO_ALWAYS_INLINE void Identifier()
    {
        if (mode_ != Mode::Normal)
            IdentifierInMode();
        // A word of no list among a heading's directives ("cvar",
        // "compilerproc", a macro) is one of them all the same.
        if (itemStart_ && afterHeading_)
            listItem_ = directiveItem_ = true;
        prev_ = Prev::Word;
        itemStart_ = false;
    }

    // The word whose text ends at after, by its ModernWordLookup (0: none of
    // ModernWords): ekReservedWord or ekIdentifier.
    TESSIVO_ALWAYS_INLINE TElementKind Word(unsigned lookup, const char* after)
    {
        // Identifiers and the reserved words that change nothing here are
        // most words: away from an item's start they take one path, with no
        // branch between them.
        if ((lookup & wlSpecial) == 0 && mode_ == Mode::Normal && !itemStart_) {
            const bool reserved = (lookup & wlPlainReserved) != 0;
            prev_ = reserved ? Prev::Reserved : Prev::Word;
            prevWord_ = static_cast<TWordId>(lookup >> 10);
            return reserved ? ekReservedWord : ekIdentifier;
        }
        if ((lookup & 0xFF) == 0) {
            Identifier();
            return ekIdentifier;
        }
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
        if (word.Flags & wfClassWord) {
            ClassWord();
            return ekIdentifier;
        }
        if (Acts(word, after)) {
            prev_ = Prev::Directive;
            prevWord_ = word.Id;
            itemStart_ = keepItemStart_;
            keepItemStart_ = false;
            return ekReservedWord;
        }
        Identifier();
        return ekIdentifier;
    }

    // A string, character or number.
    TESSIVO_ALWAYS_INLINE void Literal()
    {
        if (mode_ == Mode::ClassHead && headStep_ != HeadStep::External)
            BeginBody();
        operandNext_ = false;  // a property specifier's operand
        prev_ = Prev::Literal;
        itemStart_ = false;
    }

    // A run of symbol characters, [p, end).
    TESSIVO_ALWAYS_INLINE void Symbols(const char* p, const char* end)
    {
        for (; p < end; ++p) {
            const char c = *p;
            if (mode_ != Mode::Normal) {
                // ":=" is one symbol; its '=' is skipped here.
                if (SymbolInMode(c, p + 1 < end ? p[1] : '\0'))
                    ++p;
                continue;
            }
            const TSymbolStep step = SymbolSteps[static_cast<unsigned char>(c)];
            parens_ += step.Parens;
            parens_ = parens_ < 0 ? 0 : parens_;
            // ":=": p[1] is readable even at the text's end (its terminator).
            const bool assign = (c == ':') & (p[1] == '=') & (p + 1 < end);
            prev_ = assign ? Prev::Assign : step.After;
            p += assign;
            // Among statements that is all; the rest is for declarations.
            if (!inStatements_)
                DeclarationSymbol(c);
        }
    }

    // The end that closes an asm block (whose asm pushed nothing).
    void AsmEnded()
    {
        prev_ = Prev::Reserved;
        prevWord_ = TWordId::End;
        itemStart_ = false;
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

    bool InStatements() const { return inStatements_; }
    // After every change of the blocks.
    void Recount() { inStatements_ = depth_ > 0 && depth_ <= MaxDepth && blocks_[depth_ - 1] != Block::Members; }
    bool InMembers() const { return depth_ > 0 && depth_ <= MaxDepth && blocks_[depth_ - 1] == Block::Members; }
    Block Top() const { return depth_ > 0 && depth_ <= MaxDepth ? blocks_[depth_ - 1] : Block::Statements; }

    TESSIVO_ALWAYS_INLINE void DeclarationSymbol(char c)
    {
        if (c == ';') {
            Semicolon();
            return;
        }
        // Free Pascal's bracketed directives: procedure P; [public, alias: 'P'];
        if (c == '[' && itemStart_ && afterHeading_)
            bracketDirectives_ = directiveItem_ = true;
        bracketDirectives_ = bracketDirectives_ && parens_ != 0;
        itemStart_ = false;
    }

    TESSIVO_ALWAYS_INLINE void Semicolon()
    {
        // Each ';' outside brackets in declarations starts an item, where a
        // routine's or a variable's directive may stand. A heading's
        // directives go on while the items are directives.
        itemStart_ = parens_ == 0 && !InStatements();
        if (!directiveItem_)
            afterHeading_ = false;
        directiveItem_ = false;
        listItem_ = false;
        afterProperty_ = false;
        itemHead_ = TWordId::None;
        prev_ = Prev::Semicolon;
    }
    void IdentifierInMode();
    // True when the '=' of ":=" (next) was taken too.
    bool SymbolInMode(char c, char next);
    void Reserved(TWordId id, const char* after);
    bool Acts(const TModernWord& word, const char* after);
    bool ActsInNormal(const TModernWord& word, const char* after);
    void BeginBody();
    void StartHead(bool pushed);
    void ClassWord();
    void StartHeading(bool isOperator);
    void Push(Block block);
    void Pop();
    void PopStatements();

    // The first byte after p that is no blank and no comment; end_ when none.
    const char* Ahead(const char* p) const;
    // The modern word at p (after Ahead), or null.
    const TModernWord* WordAt(const char* p) const;
    bool StartsWord(const char* p) const;
    // Whether the word after `after` is the one given.
    bool WordAhead(const char* after, TWordId id) const;
    bool HintAhead(TWordId id, const char* after) const;

    const char* const end_;
    Block blocks_[MaxDepth]{};
    int parensOf_[MaxDepth]{};  // the bracket depth when each block opened
    int depth_ = 0;  // may pass MaxDepth: the blocks beyond count but are not kept
    bool inStatements_ = false;  // the innermost block holds statements
    int parens_ = 0;  // ( and [ open
    Mode mode_ = Mode::Normal;
    int modeParens_ = 0;  // the bracket depth when the mode began
    Prev prev_ = Prev::Start;
    TWordId prevWord_ = TWordId::None;
    // The directive that opened the item being read ("external" ... name).
    TWordId itemHead_ = TWordId::None;
    HeadingStep headingStep_ = HeadingStep::Name;
    bool headingOperator_ = false;
    HeadStep headStep_ = HeadStep::Start;
    bool headPushed_ = false;  // a record's body is pushed at once
    bool itemStart_ = false;
    bool keepItemStart_ = false;  // a visibility word: another one, or a member, may follow
    bool afterProperty_ = false;      // the item just ended was a property
    bool afterHeading_ = false;       // ... a routine heading: [public, alias: 'x'] may follow
    bool directiveItem_ = false;      // the item being read is a directive
    bool listItem_ = false;           // ... one of a heading's directives
    bool bracketDirectives_ = false;  // inside such brackets
    bool operandNext_ = false;        // a property specifier's operand comes next
    bool propertyNamed_ = false;      // the property's name was read
};
