#include "headings.h"

#include <algorithm>

#include "pieces.h"
#include "workpool.h"

namespace site {
namespace {

// A heading read a word or a symbol character at a time: a run of symbols
// is one token, but "):" closes a list and starts a type. Code that is not
// compiled (inactive, sorted) is passed over.
class HeadCursor {
public:
    HeadCursor(std::string_view text, const std::vector<Piece>& tokens, std::size_t after,
               const std::vector<TTextRange>& inactive)
        : text_(text), tokens_(tokens), token_(after), inactive_(inactive)
    {
        if (token_ < tokens_.size())
            range_ = static_cast<std::size_t>(
                std::lower_bound(inactive_.begin(), inactive_.end(), tokens_[token_].offset,
                                 [](const TTextRange& r, std::uint32_t o) { return r.Offset + r.Length <= o; }) -
                inactive_.begin());
        Settle();
    }

    bool AtEnd() const { return token_ >= tokens_.size(); }
    bool IsWord() const { return tokens_[token_].kind != ekSymbol; }
    // The word, or the symbol character.
    std::string_view Text() const
    {
        const Piece& t = tokens_[token_];
        if (t.kind == ekSymbol)
            return text_.substr(t.offset + inToken_, 1);
        return text_.substr(t.offset, t.length);
    }
    std::uint32_t Begin() const { return tokens_[token_].offset + inToken_; }
    std::uint32_t End() const { return Begin() + static_cast<std::uint32_t>(Text().size()); }
    bool Is(char c) const { return !AtEnd() && !IsWord() && Text()[0] == c; }
    bool IsWord(std::string_view word) const
    {
        if (AtEnd() || !IsWord() || Text().size() != word.size())
            return false;
        const std::string_view t = Text();
        for (std::size_t i = 0; i < t.size(); ++i)
            if ((t[i] | 0x20) != word[i])
                return false;
        return true;
    }
    void Next()
    {
        if (tokens_[token_].kind == ekSymbol && inToken_ + 1 < tokens_[token_].length) {
            ++inToken_;
            return;
        }
        ++token_;
        inToken_ = 0;
        Settle();
    }

private:
    // Directives, comments and code not compiled between a heading's parts
    // are no part of it.
    void Settle()
    {
        while (token_ < tokens_.size() &&
               (tokens_[token_].kind == ekDirective || tokens_[token_].kind == ekComment ||
                tokens_[token_].kind == ekWhitespace || tokens_[token_].length == 0 || Inactive(tokens_[token_])))
            ++token_;
    }

    bool Inactive(const Piece& t)
    {
        while (range_ < inactive_.size() && inactive_[range_].Offset + inactive_[range_].Length <= t.offset)
            ++range_;
        return range_ < inactive_.size() && inactive_[range_].Offset <= t.offset;
    }

    std::string_view text_;
    const std::vector<Piece>& tokens_;
    std::size_t token_;
    std::uint32_t inToken_ = 0;
    const std::vector<TTextRange>& inactive_;
    std::size_t range_ = 0;  // the first inactive range not before the token
};

bool IsRoutine(DeclarationKind kind)
{
    return kind == DeclarationKind::Procedure || kind == DeclarationKind::Function ||
           kind == DeclarationKind::Constructor || kind == DeclarationKind::Destructor ||
           kind == DeclarationKind::Operator;
}

// The most of a heading shown, in bytes.
constexpr std::size_t LongestSignature = 300;

std::size_t TokenAt(const std::vector<Piece>& tokens, std::uint32_t offset)
{
    const auto at = std::lower_bound(tokens.begin(), tokens.end(), offset,
                                     [](const Piece& t, std::uint32_t o) { return t.offset < o; });
    return at != tokens.end() && at->offset == offset ? static_cast<std::size_t>(at - tokens.begin()) : tokens.size();
}

// The type named where the cursor is (a dotted name: its last part, which
// is what links), the cursor moved past it and any generic arguments.
TypeRef ReadType(HeadCursor& c, const std::vector<Link>& links)
{
    TypeRef ref;
    if (c.IsWord("specialize"))
        c.Next();
    while (!c.AtEnd() && c.IsWord()) {
        ref.name = std::string(c.Text());
        const auto link = std::lower_bound(links.begin(), links.end(), c.Begin(),
                                           [](const Link& l, std::uint32_t o) { return l.offset < o; });
        ref.declaration = link != links.end() && link->offset == c.Begin() ? link->declaration : -1;
        c.Next();
        if (!c.Is('.'))
            break;
        c.Next();
    }
    if (c.Is('<')) {
        int depth = 0;
        do {
            depth += c.Is('<') ? 1 : c.Is('>') ? -1 : 0;
            c.Next();
        } while (!c.AtEnd() && depth > 0);
    }
    return ref;
}

// "TFoo = class(TBar, IBaz)", "THelper = record helper(TOld) for TRec".
bool ReadTypeHeading(HeadCursor& c, const std::vector<Link>& links, TypeHeading& heading)
{
    if (c.Is('<'))
        ReadType(c, links);  // a generic's parameters
    if (!c.Is('='))
        return false;
    c.Next();
    for (const std::string_view word : {"packed", "bitpacked"})
        if (c.IsWord(word))
            c.Next();
    if (c.AtEnd() || !c.IsWord())
        return false;
    c.Next();  // class, object, interface, record...
    const bool helper = c.IsWord("helper");
    if (helper)
        c.Next();
    for (const std::string_view word : {"sealed", "abstract"})
        if (c.IsWord(word))
            c.Next();
    if (c.Is('(')) {
        c.Next();
        while (!c.AtEnd() && !c.Is(')')) {
            TypeRef ref = ReadType(c, links);
            if (ref.name.empty())
                return !heading.ancestors.empty();
            heading.ancestors.push_back(std::move(ref));
            if (!c.Is(','))
                break;
            c.Next();
        }
    }
    if (helper && c.Is(')'))
        c.Next();
    if (helper && c.IsWord("for")) {
        c.Next();
        heading.helped = ReadType(c, links);
    }
    return !heading.ancestors.empty() || !heading.helped.name.empty();
}

// The heading's text after the name of a routine or property: "(const S:
// string): Integer", "[Index: Integer]: string"; empty for the others.
// tokens: the file's pieces without blanks and comments; at: the name's;
// inactive: the file's code not compiled, sorted, which is left out.
std::string SignatureText(std::string_view text, const std::vector<Piece>& tokens, std::size_t at,
                          DeclarationKind kind, const std::vector<TTextRange>& inactive)
{
    if (at >= tokens.size() || !(IsRoutine(kind) || kind == DeclarationKind::Property))
        return {};
    HeadCursor c(text, tokens, at + 1, inactive);
    std::string shown;
    std::uint32_t last = tokens[at].offset + tokens[at].length;
    int depth = 0;  // of ( [ and <
    bool typeDue = false, typeTaken = false, afterList = false;
    for (; !c.AtEnd() && shown.size() < LongestSignature; c.Next()) {
        if (c.IsWord()) {
            // Outside the lists words end the heading, but for the result's
            // type, its dotted parts and an operator's result name.
            if (depth == 0 && !(typeDue && !typeTaken) && !afterList)
                break;
            if (depth == 0 && typeDue && !c.IsWord("specialize"))
                typeTaken = true;
        } else {
            const char ch = c.Text()[0];
            if (depth == 0 && (ch == ';' || ch == '='))
                break;
            if (ch == '(' || ch == '[' || ch == '<')
                ++depth;
            else if ((ch == ')' || ch == ']' || ch == '>') && depth > 0)
                --depth;
            else if (depth == 0 && ch == ':')
                typeDue = true;
            else if (depth == 0 && ch == '.' && typeTaken)
                typeTaken = false;
        }
        // An operator's result has a name of its own: "(a, b: T) r: T".
        afterList = kind == DeclarationKind::Operator && depth == 0 && !c.IsWord() && c.Text()[0] == ')' && !typeDue;
        // A blank where the source has one after the part before or before
        // this one (after an opening bracket: only right after it), not
        // for a directive or code not compiled passed over alone.
        const std::uint32_t begin = c.Begin();
        const auto blank = [&](std::uint32_t at) { return static_cast<unsigned char>(text[at]) <= ' '; };
        if (!shown.empty() && begin > last &&
            (blank(last) || (blank(begin - 1) && shown.back() != '(' && shown.back() != '[')))
            shown += ' ';
        shown += c.Text();
        last = c.End();
    }
    if (shown.size() >= LongestSignature)
        shown += "\xE2\x80\xA6";
    return shown;
}

}  // namespace

Headings::Headings(const std::vector<SourceFile>& files, const CrossReference& xref,
                   const std::vector<Declaration>& declarations, WorkPool& pool)
    : signatures_(declarations.size())
{
    std::vector<std::vector<std::size_t>> byFile(files.size());
    for (std::size_t d = 0; d < declarations.size(); ++d)
        if (static_cast<std::size_t>(declarations[d].file) < files.size())
            byFile[static_cast<std::size_t>(declarations[d].file)].push_back(d);
    std::vector<std::vector<std::pair<std::size_t, TypeHeading>>> found(files.size());
    pool.ForEach(files.size(), [&](std::size_t f) {
        const SourceFile& file = files[f];
        const std::vector<Piece>& pieces = xref.PiecesOf(static_cast<int>(f));
        const std::vector<TTextRange>& inactive = xref.InactiveOf(static_cast<int>(f));
        for (const std::size_t d : byFile[f]) {
            const Declaration& declaration = declarations[d];
            const std::size_t at = TokenAt(pieces, declaration.offset);
            if (at == pieces.size())
                continue;
            signatures_[d] = SignatureText(file.text, pieces, at, declaration.kind, inactive);
            const DeclarationKind kind = declaration.kind;
            if (kind != DeclarationKind::Class && kind != DeclarationKind::Object &&
                kind != DeclarationKind::Interface && kind != DeclarationKind::Record)
                continue;
            HeadCursor c(file.text, pieces, at + 1, inactive);
            TypeHeading heading;
            if (ReadTypeHeading(c, xref.LinksOf(static_cast<int>(f)), heading))
                found[f].emplace_back(d, std::move(heading));
        }
    });
    for (auto& list : found)
        for (auto& [d, heading] : list) {
            for (const TypeRef& ancestor : heading.ancestors)
                if (ancestor.declaration >= 0 && static_cast<std::size_t>(ancestor.declaration) != d)
                    descendants_[static_cast<std::size_t>(ancestor.declaration)].push_back(static_cast<int>(d));
            types_.emplace(d, std::move(heading));
        }
    for (auto& [d, list] : descendants_)
        std::sort(list.begin(), list.end());
}

const TypeHeading* Headings::TypeOf(std::size_t declaration) const
{
    const auto found = types_.find(declaration);
    return found == types_.end() ? nullptr : &found->second;
}

const std::vector<int>& Headings::DescendantsOf(std::size_t declaration) const
{
    static const std::vector<int> none;
    const auto found = descendants_.find(declaration);
    return found == descendants_.end() ? none : found->second;
}

}  // namespace site
