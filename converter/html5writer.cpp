#include "html5writer.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Builds a text from pieces (and dodges a false overlap warning of GCC 12 on
// literal + string).
std::string Join(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces)
        text += piece;
    return text;
}

struct Look {
    TColor Color = 0;
    TElementStyles Styles = 0;

    bool operator==(const Look&) const = default;
};

std::string CssColor(TColor color)
{
    return HexColor(color, "0123456789abcdef");
}

TColor ShownColor(const TElementTable& table, TElementKind kind)
{
    return HasOwnColor(table, kind) ? table[kind].Color : table[ekIdentifier].Color;
}

Look NaturalLook(const TElementTable& table, TElementKind kind)
{
    return {ShownColor(table, kind), table[kind].Styles};
}

bool IsPlain(const TElementTable& table, Look look)
{
    return look == Look{table[ekIdentifier].Color, 0};
}

// A marked line: the listing background moved a little towards its text colour.
TColor MarkColor(const TElementTable& table)
{
    const auto background = static_cast<std::uint32_t>(table[ekWhitespace].Color);
    const auto text = static_cast<std::uint32_t>(table[ekIdentifier].Color);
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int b = static_cast<int>((background >> shift) & 0xFF);
        const int t = static_cast<int>((text >> shift) & 0xFF);
        mixed |= static_cast<std::uint32_t>(b + (t - b) * 3 / 16) << shift;
    }
    return static_cast<TColor>(mixed);
}

std::string StyleDeclarations(Look look, TColor pageText, bool complete)
{
    std::string text;
    const auto add = [&text](std::string_view declaration) {
        if (!text.empty())
            text += ';';
        text += declaration;
    };
    if (complete || look.Color != pageText)
        add(Join({"color:", CssColor(look.Color)}));
    if (look.Styles & esBold)
        add("font-weight:bold");
    else if (complete)
        add("font-weight:normal");
    if (look.Styles & esItalic)
        add("font-style:italic");
    else if (complete)
        add("font-style:normal");
    const TElementStyles lines = look.Styles & (esUnderline | esStrikeOut);
    if (lines == (esUnderline | esStrikeOut))
        add("text-decoration:underline line-through");
    else if (lines == esUnderline)
        add("text-decoration:underline");
    else if (lines == esStrikeOut)
        add("text-decoration:line-through");
    else if (complete)
        add("text-decoration:none");
    return text;
}

std::string ListingColors(const TElementTable& table)
{
    return Join({"color:", CssColor(table[ekIdentifier].Color), ";background:", CssColor(table[ekWhitespace].Color)});
}

// The (colour element, open element) pairs a run can reach with this table:
// only those need a class, so no rule is written for a state that never occurs.
std::array<bool, ElementKindCount * ElementKindCount> ReachableStates(const TElementTable& table, TKindSet kinds)
{
    const TSwitchTable switches(table, kinds, TNoTags{});
    std::array<bool, ElementKindCount * ElementKindCount> reached{};
    for (std::size_t s = 0; s < switches.StateCount(); ++s) {
        const TSwitchState& state = switches.State(static_cast<std::uint16_t>(s));
        reached[state.ColorElement * ElementKindCount + state.OpenElement] = true;
    }
    return reached;
}

// The css format's class of each switching state. Kinds that look alike (in
// the dark table too) share the class of the first of them; a state whose
// colour and styles come from kinds of different looks adds a colour class.
struct CssClasses {
    std::array<std::string, ElementKindCount * ElementKindCount> OfState;
    std::array<TElementKind, ElementKindCount> Canonical{};
    std::array<bool, ElementKindCount> KindRule{};   // a "tv-<k>" rule is written
    std::array<bool, ElementKindCount> ColorRule{};  // a "tv-x<k>" rule is written
};

CssClasses MakeCssClasses(const TElementTable& table, const TElementTable* dark, TKindSet kinds)
{
    CssClasses classes;
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        int first = k;
        for (int j = 0; j < k; ++j) {
            const auto other = static_cast<TElementKind>(j);
            if (NaturalLook(table, other) == NaturalLook(table, kind) &&
                (!dark || NaturalLook(*dark, other) == NaturalLook(*dark, kind))) {
                first = j;
                break;
            }
        }
        classes.Canonical[k] = static_cast<TElementKind>(first);
    }
    const auto plainKind = [&](TElementKind kind) {
        return IsPlain(table, NaturalLook(table, kind)) && (!dark || IsPlain(*dark, NaturalLook(*dark, kind)));
    };
    const auto kindClass = [&](TElementKind kind) -> std::string {
        const TElementKind canonical = classes.Canonical[kind];
        if (plainKind(canonical))
            return {};
        classes.KindRule[canonical] = true;
        return Join({"tv-", KindLetters.substr(canonical, 1)});
    };
    const auto reached = ReachableStates(table, kinds);
    for (int c = 0; c < ElementKindCount; ++c) {
        for (int o = 0; o < ElementKindCount; ++o) {
            if (!reached[c * ElementKindCount + o])
                continue;
            const auto colorKind = static_cast<TElementKind>(c);
            const auto openKind = static_cast<TElementKind>(o);
            const Look look{ShownColor(table, colorKind), table[openKind].Styles};
            std::string name;
            if (NaturalLook(table, openKind) == look) {
                name = kindClass(openKind);
            } else if (NaturalLook(table, colorKind) == look) {
                name = kindClass(colorKind);
            } else {
                name = kindClass(openKind);
                const TElementKind canonical = classes.Canonical[colorKind];
                classes.ColorRule[canonical] = true;
                name += Join({name.empty() ? "tv-x" : " tv-x", KindLetters.substr(canonical, 1)});
            }
            classes.OfState[c * ElementKindCount + o] = std::move(name);
        }
    }
    return classes;
}

struct RuleSet {
    bool Lines = true;
    bool Gutter = true;
    bool Marks = true;
};

// The rules of one table; `complete` restates every property so that a dark
// block overrides the light rules wherever they differ.
void AppendSchemeRules(std::string& out, const TElementTable& table, const CssClasses& classes, RuleSet set,
                       bool complete)
{
    const TColor pageText = table[ekIdentifier].Color;
    out += Join({"pre.", ListingClass, ",.", PageClass, "{", ListingColors(table), "}\n"});
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        if (!classes.KindRule[k])
            continue;
        // A kind plain here but coloured in the other table has a rule only there.
        const std::string declarations = StyleDeclarations(NaturalLook(table, kind), pageText, complete);
        if (!declarations.empty())
            out += Join({".tv-", KindLetters.substr(k, 1), "{", declarations, "}\n"});
    }
    for (int k = 0; k < ElementKindCount; ++k)
        if (classes.ColorRule[k])
            out += Join({".tv-x", KindLetters.substr(k, 1), "{color:",
                         CssColor(ShownColor(table, static_cast<TElementKind>(k))), "}\n"});
    if (set.Marks)
        out += Join({".", HighlightClass, "{background:", CssColor(MarkColor(table)), "}\n"});
}

void AppendLineRules(std::string& out, RuleSet set)
{
    if (set.Lines)
        out += Join({".", LineClass, "{display:block}\n"});
    if (set.Gutter)
        // The number sits in the line's padding, out of the text's flow, so tabs
        // keep their stops.
        out += Join({".", GutterClass, "{counter-reset:tv-line}\n.", GutterClass, ">.", LineClass,
                     "{position:relative;padding-left:6ch}\n.", GutterClass, ">.", LineClass,
                     "::before{counter-increment:tv-line;content:counter(tv-line);position:absolute;left:0;"
                     "width:4ch;text-align:right;opacity:.6;-webkit-user-select:none;user-select:none}\n"});
}

std::string CssRules(const TElementTable& table, const TElementTable* dark, RuleSet set, TKindSet kinds)
{
    const CssClasses classes = MakeCssClasses(table, dark, kinds);
    std::string out;
    AppendSchemeRules(out, table, classes, set, false);
    AppendLineRules(out, set);
    if (dark) {
        out += "@media (prefers-color-scheme: dark) {\n";
        AppendSchemeRules(out, *dark, classes, set, true);
        out += "}\n";
    }
    return out;
}

bool MarksLines(const TOutputOptions& options)
{
    return options.LineNumbers || !options.HighlightLines.empty();
}

std::string EmbeddedRules(const TElementTable& table, const TOutputOptions& options)
{
    const RuleSet set{MarksLines(options), options.LineNumbers, !options.HighlightLines.empty()};
    if (options.Format == TOutputFormat::Css)
        return CssRules(table, options.DarkScheme ? &*options.DarkScheme : nullptr, set, KindsOf(options.Reading));
    std::string out;
    AppendLineRules(out, set);
    return out;
}

std::string ListingStartTag(const TElementTable& table, const TOutputOptions& options)
{
    const std::string_view gutter = options.LineNumbers ? GutterClass : std::string_view();
    if (options.Format == TOutputFormat::Css)
        return Join({"<pre class=\"", ListingClass, gutter.empty() ? "" : " ", gutter, "\">"});
    if (options.LineNumbers)
        return Join({"<pre class=\"", gutter, "\" style=\"", ListingColors(table), "\">"});
    return Join({"<pre style=\"", ListingColors(table), "\">"});
}

std::string PageBodyAttributes(const TElementTable& table, const TOutputOptions& options)
{
    if (options.Format == TOutputFormat::Css)
        return Join({" class=\"", PageClass, "\""});
    return Join({" style=\"", ListingColors(table), "\""});
}

bool IsValidUtf8(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // Sources are mostly ASCII: whole runs of it at a time.
        p = bytescan::SkipRun<bytescan::Ascii>(p, end, end);
        if (p == end)
            break;
        const int length = bytescan::Utf8Length(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

void AppendLink(std::string& out, const std::string& href)
{
    out += "<link rel=\"stylesheet\" href=\"";
    AppendEscaped(out, href.data(), href.data() + href.size());
    out += "\">\n";
}

}  // namespace

std::string StyleSheetText(const TElementTable& table, const TElementTable* dark, TReading reading)
{
    TElementTable light = table;
    light[ekWhitespace].Styles = 0;
    if (!dark)
        return CssRules(light, nullptr, {}, KindsOf(reading));
    TElementTable darkTable = *dark;
    darkTable[ekWhitespace].Styles = 0;
    return CssRules(light, &darkTable, {}, KindsOf(reading));
}

THtml5Tables::THtml5Tables(const TElementTable& table, const TOutputOptions& options)
    : Switches(table, KindsOf(options.Reading), TNoTags{})
{
    // Span numbers for each (colour element * 8 + open element) of the
    // switching state, by their start tags.
    std::array<std::uint8_t, ElementKindCount * ElementKindCount> spanOfPair{};
    std::vector<std::string> spanOpen{std::string()};
    Decorated.push_back(false);
    const auto spanNumber = [&](std::string open, bool decorated) -> std::uint8_t {
        if (open.empty())
            return 0;
        for (std::size_t i = 1; i < spanOpen.size(); ++i)
            if (spanOpen[i] == open)
                return static_cast<std::uint8_t>(i);
        spanOpen.push_back(std::move(open));
        Decorated.push_back(decorated);
        return static_cast<std::uint8_t>(spanOpen.size() - 1);
    };
    const TElementTable* dark = options.DarkScheme ? &*options.DarkScheme : nullptr;
    const bool css = options.Format == TOutputFormat::Css;
    const CssClasses classes = css ? MakeCssClasses(table, dark, KindsOf(options.Reading)) : CssClasses{};
    const TColor pageText = table[ekIdentifier].Color;
    for (int c = 0; c < ElementKindCount; ++c) {
        for (int o = 0; o < ElementKindCount; ++o) {
            const Look look{ShownColor(table, static_cast<TElementKind>(c)), table[o].Styles};
            bool decorated = (look.Styles & (esUnderline | esStrikeOut)) != 0;
            std::string open;
            if (css) {
                const std::string& name = classes.OfState[c * ElementKindCount + o];
                if (!name.empty())
                    open = Join({"<span class=\"", name, "\">"});
                if (dark)
                    decorated = decorated || ((*dark)[o].Styles & (esUnderline | esStrikeOut)) != 0;
            } else if (!IsPlain(table, look)) {
                open = Join({"<span style=\"", StyleDeclarations(look, pageText, false), "\">"});
            }
            spanOfPair[c * ElementKindCount + o] = spanNumber(std::move(open), decorated);
        }
    }

    for (std::size_t s = 0; s < Switches.StateCount(); ++s) {
        const TSwitchState& state = Switches.State(static_cast<std::uint16_t>(s));
        SpanOf.push_back(spanOfPair[state.ColorElement * ElementKindCount + state.OpenElement]);
    }
    SpanTexts = SpanEndTag;
    std::size_t longestSpan = 0;
    for (const std::string& open : spanOpen) {
        SpanOpen.push_back({static_cast<std::uint32_t>(SpanTexts.size()), static_cast<std::uint32_t>(open.size())});
        SpanTexts += open;
        longestSpan = std::max(longestSpan, open.size());
    }
    SpanTexts.append(TSwitchTable::TagsPadding * 2, '\0');

    if (MarksLines(options)) {
        LineEnd = Join({"\" class=\"", LineClass, "\">"});
        MarkedLineEnd = css ? Join({"\" class=\"", LineClass, " ", HighlightClass, "\">"})
                            : Join({"\" class=\"", LineClass, "\" style=\"background:", CssColor(MarkColor(table)), "\">"});
        std::vector<std::pair<int, int>> sorted = options.HighlightLines;
        std::sort(sorted.begin(), sorted.end());
        for (const auto& range : sorted) {
            if (!Marked.empty() && range.first - 1 <= Marked.back().second)
                Marked.back().second = std::max(Marked.back().second, range.second);
            else
                Marked.push_back(range);
        }
    }
    MarkupRoom = std::string_view("<span id=\"L").size() + 11 + std::max(LineEnd.size(), MarkedLineEnd.size()) +
                 SpanEndTag.size() + longestSpan + SpanEndTag.size() * 2 + 2;
    Rules = EmbeddedRules(table, options);
    ListingStart = ListingStartTag(table, options);
    BodyAttributes = PageBodyAttributes(table, options);
}

bool PageIsUtf8(const TTessivoHTML& c)
{
    return IsValidUtf8(c.Plain()) && IsValidUtf8(c.Title()) && IsValidUtf8(c.AddHeader()) &&
           IsValidUtf8(c.AddBodyStart()) && IsValidUtf8(c.AddBodyEnd());
}

void AppendHtml5Start(std::string& out, const TTessivoHTML& c, const TOutputOptions& options,
                      const THtml5Tables& tables, bool utf8)
{
    // A linked style sheet carries the rules instead.
    const std::string_view rules = options.StylesheetHref.empty() ? std::string_view(tables.Rules) : std::string_view();
    if (options.Fragment) {
        if (!options.StylesheetHref.empty())
            AppendLink(out, options.StylesheetHref);
        if (!rules.empty())
            out.append("<style>\n").append(rules).append("</style>\n");
    } else {
        out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
        out += utf8 ? "utf-8" : "windows-1252";
        out += "\">\n<title>";
        out += c.Title();
        out += "</title>\n<meta name=\"generator\" content=\"TessivoHTML by ";
        out += AuthorCredit;
        out += "\">\n";
        if (!options.StylesheetHref.empty())
            AppendLink(out, options.StylesheetHref);
        if (!rules.empty())
            out.append("<style>\n").append(rules).append("</style>\n");
        out += c.AddHeader();
        out += "</head>\n<body";
        out += tables.BodyAttributes;
        out += ">\n";
        out += c.AddBodyStart();
    }
    out += tables.ListingStart;
    KeepFirstLineFeed(out, c.Plain(), false);
}

void AppendHtml5End(std::string& out, const TTessivoHTML& c, const TOutputOptions& options)
{
    out += "</pre>";
    if (options.Fragment)
        return;
    out += c.AddBodyEnd();
    out += "\n</body>\n</html>\n";
}
