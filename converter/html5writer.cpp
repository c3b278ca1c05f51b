#include "html5writer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Class names of the css format and of the line elements; docs/cli.md lists them.
constexpr std::string_view ListingClass = "tv";       // the <pre>
constexpr std::string_view PageClass = "tv-p";        // the <body> of a whole page
constexpr std::string_view LineClass = "tv-l";        // one line
constexpr std::string_view GutterClass = "tv-g";      // a <pre> whose lines show numbers
constexpr std::string_view HighlightClass = "tv-h";   // a marked line
constexpr std::string_view LinkClass = "tv-ref";      // a link or an anchor on a token
constexpr std::string_view InactiveClass = "tv-x";    // code that is not compiled
// Per element kind: "tv-" and this letter; "tv-x" and it for the colour alone.
constexpr std::string_view KindLetters = "wckiysnad";

// Builds a text from pieces (and dodges a false overlap warning of GCC 12 on
// literal + string).
std::string Join(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces)
        text += piece;
    return text;
}

// Two looks are equal only when the colour and all style bits match. That equality decides which
// kinds share a class and which looks need no span.
struct Look {
    TColor Color = 0;
    TElementStyles Styles = 0;

    bool operator==(const Look&) const = default;
};

std::string CssColor(TColor color)
{
    return HexColor(color, "0123456789abcdef");
}

// A kind without a colour of its own shows the identifier's, which is also the text colour of the
// whole listing.
TColor ShownColor(const TElementTable& table, TElementKind kind)
{
    return HasOwnColor(table, kind) ? table[kind].Color : table[ekIdentifier].Color;
}

Look NaturalLook(const TElementTable& table, TElementKind kind)
{
    return {ShownColor(table, kind), table[kind].Styles};
}

// A plain look is what the listing's own colours already give, so text in it needs neither a span
// nor a class.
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
    // Each colour byte moves 3/16 of the way, in signed arithmetic because the text is often
    // darker than the background. With b = 255 and t = 0 the step is -765 / 16 = -47, which gives
    // 208. The result stays between b and t, so no byte spills into the next.
    for (int shift = 0; shift < 24; shift += 8) {
        const int b = static_cast<int>((background >> shift) & 0xFF);
        const int t = static_cast<int>((text >> shift) & 0xFF);
        mixed |= static_cast<std::uint32_t>(b + (t - b) * 3 / 16) << shift;
    }
    return static_cast<TColor>(mixed);
}

// Contrast as WCAG 2 measures it: relative luminances, sRGB decoded.
double Luminance(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    const auto channel = [](std::uint32_t byte) {
        const double c = static_cast<double>(byte & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(value) + 0.7152 * channel(value >> 8) + 0.0722 * channel(value >> 16);
}

double Contrast(TColor a, TColor b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// a moved the share t of the way to b, channel by channel.
TColor Mix(TColor a, TColor b, double t)
{
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double x = static_cast<double>((static_cast<std::uint32_t>(a) >> shift) & 0xFF);
        const double y = static_cast<double>((static_cast<std::uint32_t>(b) >> shift) & 0xFF);
        mixed |= static_cast<std::uint32_t>(std::lround(x + (y - x) * t)) << shift;
    }
    return static_cast<TColor>(mixed);
}

// Inactive code's colour for text of this colour: half its saturation, and
// its contrast with the background down by a third but never below 4.5:1
// (text already below that is brought up to it), so that it reads as
// dimmed and stays readable.
TColor Dimmed(TColor color, TColor background)
{
    const double target = std::max(4.5, std::min(7.0, 0.7 * Contrast(color, background)));
    const double l = std::pow(Luminance(color), 1 / 2.4);  // the grey of about its luminance
    const auto g = static_cast<std::uint32_t>(std::lround(std::min(1.0, l) * 255));
    const TColor muted = Mix(color, static_cast<TColor>(g | g << 8 | g << 16), 0.5);
    // Towards the background while the contrast allows, or away from it.
    const bool lighter = Contrast(0xFFFFFF, background) > Contrast(0x000000, background);
    const bool toBackground = Contrast(muted, background) >= target;
    const TColor far = toBackground ? background : lighter ? TColor{0xFFFFFF} : TColor{0x000000};
    double low = 0, high = 1;  // toBackground: low keeps the target; else high reaches it
    for (int step = 0; step < 24; ++step) {
        const double middle = (low + high) / 2;
        if ((Contrast(Mix(muted, far, middle), background) >= target) == toBackground)
            low = middle;
        else
            high = middle;
    }
    return Mix(muted, far, toBackground ? low : high);
}

// Without `complete`, only what differs from the listing's plain text is stated, so a plain look
// gives an empty text and callers then write no rule. A bold look in the page colour gives just
// "font-weight:bold"; with `complete` it also gets its colour, "font-style:normal" and
// "text-decoration:none".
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
    // Both lines go into one declaration, since a second text-decoration would replace the first
    // instead of adding to it.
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

// priority: empty, or " !important" for a fragment's rule, which must hold
// against a host page's pre rules of any weight (an id's outweighs every
// class a fragment could carry).
std::string ListingColors(const TElementTable& table, std::string_view priority = {})
{
    return Join({"color:", CssColor(table[ekIdentifier].Color), priority, ";background:",
                 CssColor(table[ekWhitespace].Color), priority});
}

// The css format's class of each switching state. Kinds that look alike (in
// the dark table too) share the class of the first of them; a state whose
// colour and styles come from kinds of different looks adds a colour class,
// and a pair of looks no kind has in both schemes gets a class of its own.
struct CssClasses {
    // The kind whose look is the listing's own colour: its tokens need no span.
    TElementKind Base = ekIdentifier;
    std::vector<std::string> OfState;  // per state of the page's switching
    // The lowest-numbered kind of the same look: if kinds 2, 5 and 6 look alike, all three hold 2.
    // A kind with no earlier twin holds itself.
    std::array<TElementKind, ElementKindCount> Canonical{};
    std::array<bool, ElementKindCount> KindRule{};   // a "tv-<k>" rule is written
    std::array<bool, ElementKindCount> ColorRule{};  // a "tv-x<k>" rule is written
    std::vector<std::pair<Look, Look>> Own;          // "tv-z<n>": its light and dark look
};

// The colour and the styles of a state can come from two different kinds, so its look need not be
// the natural look of either.
Look StateLook(const TElementTable& table, const TSwitchState& state)
{
    return {ShownColor(table, state.ColorElement), table[state.OpenElement].Styles};
}

// The kind a listing's own colour is: the identifiers', but in a site's
// listing with a dark scheme the symbols' when they look like identifiers
// but for their colour in the dark scheme. Pascal has more runs of symbols
// than of names, and a span around each ";" or ":=" was a third of a site's
// bytes; the look stays the same.
TElementKind BaseKind(const TElementTable& table, const TElementTable* dark, bool site)
{
    if (!site || !dark)
        return ekIdentifier;
    const Look symbol = NaturalLook(*dark, ekSymbol);
    return NaturalLook(table, ekSymbol) == NaturalLook(table, ekIdentifier) && symbol.Styles == 0 &&
                   symbol.Color != ShownColor(*dark, ekIdentifier)
               ? ekSymbol
               : ekIdentifier;
}

Look BaseLook(const TElementTable& table, TElementKind base)
{
    return {ShownColor(table, base), 0};
}

CssClasses MakeCssClasses(const TElementTable& table, const TElementTable* dark, const TPageSwitching& switching,
                          bool site)
{
    CssClasses classes;
    classes.Base = BaseKind(table, dark, site);
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        int first = k;
        // Where names get a class, it is theirs, not that of the blanks
        // that look like them.
        for (int j = classes.Base == ekIdentifier || k == ekWhitespace ? 0 : 1; j < k; ++j) {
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
        return NaturalLook(table, kind) == BaseLook(table, classes.Base) &&
               (!dark || NaturalLook(*dark, kind) == BaseLook(*dark, classes.Base));
    };
    const auto kindClass = [&](TElementKind kind) -> std::string {
        const TElementKind canonical = classes.Canonical[kind];
        if (plainKind(canonical))
            return {};
        classes.KindRule[canonical] = true;
        return Join({"tv-", KindLetters.substr(canonical, 1)});
    };
    const auto colorClass = [&](std::string name, TElementKind kind) {
        const TElementKind canonical = classes.Canonical[kind];
        classes.ColorRule[canonical] = true;
        return name + Join({name.empty() ? "tv-x" : " tv-x", KindLetters.substr(canonical, 1)});
    };
    for (std::size_t s = 0; s < switching.Light.size(); ++s) {
        const TSwitchState& light = switching.Light[s];
        const Look look = StateLook(table, light);
        if (!dark) {
            if (NaturalLook(table, light.OpenElement) == look)
                classes.OfState.push_back(kindClass(light.OpenElement));
            else if (NaturalLook(table, light.ColorElement) == look)
                classes.OfState.push_back(kindClass(light.ColorElement));
            else
                classes.OfState.push_back(colorClass(kindClass(light.OpenElement), light.ColorElement));
            continue;
        }
        const Look darkLook = StateLook(*dark, switching.Dark[s]);
        // A kind whose own looks are the state's in both schemes, or one
        // with its styles and one with its colours in both.
        int fits = -1, styles = -1, colours = -1;
        for (int k = classes.Base == ekIdentifier ? 0 : 1; k < ElementKindCount; ++k) {
            const auto kind = static_cast<TElementKind>(k);
            const Look own = NaturalLook(table, kind);
            const Look ownDark = NaturalLook(*dark, kind);
            if (fits < 0 && own == look && ownDark == darkLook)
                fits = k;
            if (styles < 0 && own.Styles == look.Styles && ownDark.Styles == darkLook.Styles)
                styles = k;
            if (colours < 0 && own.Color == look.Color && ownDark.Color == darkLook.Color)
                colours = k;
        }
        if (fits >= 0) {
            classes.OfState.push_back(kindClass(static_cast<TElementKind>(fits)));
        } else if (styles >= 0 && colours >= 0) {
            classes.OfState.push_back(colorClass(kindClass(static_cast<TElementKind>(styles)),
                                                 static_cast<TElementKind>(colours)));
        } else {
            const std::pair<Look, Look> pair{look, darkLook};
            auto own = std::find(classes.Own.begin(), classes.Own.end(), pair);
            if (own == classes.Own.end())
                own = classes.Own.insert(own, pair);
            classes.OfState.push_back("tv-z" + std::to_string(own - classes.Own.begin()));
        }
    }
    return classes;
}

struct RuleSet {
    bool Lines = true;
    bool Gutter = true;
    bool Marks = true;
    bool Links = true;    // the links within a listing
    bool Print = true;    // long lines wrap on paper
    bool Inactive = false;  // the rules of code that is not compiled
    std::string Scope;    // a fragment's own class: its rules apply only within its listing
    // A site's listing: its lines and links carry no class (a site's pages
    // are all numbered), and a targeted declaration is marked like a line.
    bool Site = false;
    // The scheme's rules give the listing's links their colour.
    bool OwnLinkColours = false;
    std::string Font = {};  // the listing's font declarations, empty for none
};

// The rules of inactive code: its own class on every span of it, each
// class's colour dimmed against the background.
void AppendInactiveRules(std::string& out, const TElementTable& table, const CssClasses& classes,
                         const std::string& inside, bool complete)
{
    const TColor background = table[ekWhitespace].Color;
    const auto rule = [&](std::string_view also, TColor color) {
        out += Join({inside, ".", InactiveClass, also, "{color:", CssColor(Dimmed(color, background)), "}\n"});
    };
    rule("", ShownColor(table, classes.Base));  // text with no span of its kind
    for (int k = 0; k < ElementKindCount; ++k)
        if (classes.KindRule[k])
            rule(Join({".tv-", KindLetters.substr(k, 1)}), ShownColor(table, static_cast<TElementKind>(k)));
    for (int k = 0; k < ElementKindCount; ++k)
        if (classes.ColorRule[k])
            rule(Join({".tv-x", KindLetters.substr(k, 1)}), ShownColor(table, static_cast<TElementKind>(k)));
    for (std::size_t n = 0; n < classes.Own.size(); ++n)
        rule(Join({".tv-z", std::to_string(n)}), (complete ? classes.Own[n].second : classes.Own[n].first).Color);
}

// Within a fragment's scope, the selector of its listing's descendants
// (".tv-s1a2b3c4 ") and of the listing itself (".tv-s1a2b3c4"); empty for a page.
std::string Inside(const RuleSet& set)
{
    return set.Scope.empty() ? std::string() : Join({".", set.Scope, " "});
}

std::string Listing(const RuleSet& set)
{
    return set.Scope.empty() ? std::string() : Join({".", set.Scope});
}

// The selector of a listing's lines and of its links, in their lists.
std::string LineSelector(const RuleSet& set)
{
    return set.Site ? Join({".", GutterClass, ">span"}) : Join({".", LineClass});
}

std::string LinkSelector(const RuleSet& set)
{
    return set.Site ? Join({".", GutterClass, " a"}) : Join({"a.", LinkClass});
}

// The rules that mark the line a link leads to, and in a site the line of a
// declaration it leads to, in one table's colours.
void AppendTargetRules(std::string& out, const TElementTable& table, const RuleSet& set)
{
    const std::string line = Join({Inside(set), LineSelector(set)});
    out += Join({line, ":target"});
    if (set.Site)
        out += Join({",", line, ":has(>a:target)"});
    out += Join({"{background:", CssColor(MarkColor(table)), "}\n"});
}

// "font-family:...;font-size:..." of the options' font, empty for none.
std::string FontDeclarations(const TOutputOptions& options)
{
    const std::optional<TListingFont> font = ListingFontOf(options.Font);
    if (!font)
        return {};
    std::string declarations;
    if (!font->Family.empty())
        declarations += "font-family:" + font->Family;
    if (!font->Size.empty())
        declarations += (declarations.empty() ? "font-size:" : ";font-size:") + font->Size;
    return declarations;
}

// The rules of one table; `complete` restates every property so that a dark
// block overrides the light rules wherever they differ.
void AppendSchemeRules(std::string& out, const TElementTable& table, const CssClasses& classes, const RuleSet& set,
                       bool complete)
{
    const TColor pageText = ShownColor(table, classes.Base);
    // Within a scope: ".tv-s1a2b3c4 .tv-c"; a fragment has no page body.
    const std::string inside = Inside(set);
    if (set.Scope.empty() && classes.Base != ekIdentifier) {
        // The page's text, the listing's numbers and its links keep the
        // identifiers' colour.
        const std::string background = Join({";background:", CssColor(table[ekWhitespace].Color), "}\n"});
        out += Join({"pre.", ListingClass, "{color:", CssColor(pageText), background, ".", PageClass, "{color:",
                     CssColor(table[ekIdentifier].Color), background, ".", PageClass, " .", GutterClass, " a,.",
                     PageClass, " .", GutterClass, " a:any-link,", LineSelector(set), "::before{color:",
                     CssColor(table[ekIdentifier].Color), "}\n"});
    } else if (set.Scope.empty())
        out += Join({"pre.", ListingClass, ",.", PageClass, "{", ListingColors(table), "}\n"});
    else
        out += Join({"pre.", ListingClass, ".", set.Scope, "{", ListingColors(table, " !important"), "}\n"});
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        if (!classes.KindRule[k])
            continue;
        // A kind plain here but coloured in the other table has a rule only there.
        const std::string declarations = StyleDeclarations(NaturalLook(table, kind), pageText, complete);
        if (!declarations.empty())
            out += Join({inside, ".tv-", KindLetters.substr(k, 1), "{", declarations, "}\n"});
    }
    for (int k = 0; k < ElementKindCount; ++k)
        if (classes.ColorRule[k])
            out += Join({inside, ".tv-x", KindLetters.substr(k, 1), "{color:",
                         CssColor(ShownColor(table, static_cast<TElementKind>(k))), "}\n"});
    for (std::size_t n = 0; n < classes.Own.size(); ++n) {
        const Look look = complete ? classes.Own[n].second : classes.Own[n].first;
        const std::string declarations = StyleDeclarations(look, pageText, complete);
        if (!declarations.empty())
            out += Join({inside, ".tv-z", std::to_string(n), "{", declarations, "}\n"});
    }
    if (set.Inactive)
        AppendInactiveRules(out, table, classes, inside, complete);
    if (set.Marks)
        out += Join({inside, ".", HighlightClass, "{background:", CssColor(MarkColor(table)), "}\n"});
    // The line a link leads to is marked as the marked lines are.
    if (set.Lines)
        AppendTargetRules(out, table, set);
}

void AppendLineRules(std::string& out, const RuleSet& set)
{
    const std::string inside = Inside(set);
    const std::string gutter = Join({Listing(set), ".", GutterClass});
    const std::string line = LineSelector(set);
    // A site's lines are the gutter's children.
    const std::string numbered = set.Site ? line : Join({gutter, ">", line});
    if (set.Lines)
        out += Join({inside, line, "{display:block}\n"});
    if (set.Gutter)
        // The number sits in the line's padding, out of the text's flow, so
        // tabs keep their stops; drawn, it is never selected, copied or
        // found, and its empty alternative keeps screen readers from reading
        // a number a line (the first content is for browsers that know none).
        out += Join({gutter, "{counter-reset:tv-line}\n", numbered, "{position:relative;padding-left:6ch}\n", numbered,
                     "::before{counter-increment:tv-line;content:counter(tv-line);content:counter(tv-line) / \"\";"
                     "position:absolute;left:0;width:4ch;text-align:right;opacity:.6;cursor:pointer;"
                     "-webkit-user-select:none;user-select:none}\n"});
    if (set.Links)
        out += Join({inside, LinkSelector(set), "{color:inherit;text-decoration:none}", inside, LinkSelector(set),
                     "[href]:hover,", inside, LinkSelector(set), "[href]:focus{text-decoration:underline}\n"});
    // A site page's links elsewhere have the page's link colour; the
    // listing's keep their token's look.
    if (set.Site && !set.OwnLinkColours)
        out += Join({".", PageClass, " .", GutterClass, " a:any-link{color:inherit}\n"});
    if (set.Site)
        // A deep link keeps a few lines above its target in view; a targeted
        // declaration is framed, and on paper (which drops backgrounds) so
        // is its line.
        out += Join({line, ",", gutter, " a[id]{scroll-margin-top:4.5em;scroll-margin-top:4lh}\n", gutter,
                     " a:target{outline:1px solid;outline-offset:1px}\n@media print{", line, ":target,", line,
                     ":has(>a:target){outline:1px solid;-webkit-print-color-adjust:exact;print-color-adjust:exact}}\n"});
    if (set.Print)
        out += "@media print{pre{white-space:pre-wrap;overflow-wrap:anywhere}}\n";
}

std::string CssRules(const TElementTable& table, const TElementTable* dark, RuleSet set, TKindSet kinds)
{
    const CssClasses classes = MakeCssClasses(table, dark, TPageSwitching(table, dark, kinds), set.Site);
    set.OwnLinkColours = classes.Base != ekIdentifier;
    std::string out;
    AppendSchemeRules(out, table, classes, set, false);
    if (!set.Font.empty())
        out += Join({"pre.", ListingClass, Listing(set), "{", set.Font, "}\n"});
    AppendLineRules(out, set);
    if (dark) {
        // Paper takes the light scheme.
        out += "@media screen and (prefers-color-scheme: dark) {\n";
        AppendSchemeRules(out, *dark, classes, set, true);
        out += "}\n";
    }
    return out;
}

// A fragment's class of its own: the same for the same look, another for
// another, so that fragments of two schemes on one page keep their colours.
std::string ScopeClass(const TElementTable& table, const TOutputOptions& options)
{
    std::uint32_t hash = 2166136261u;
    const auto mix = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 16777619u;
        }
    };
    const auto mixTable = [&](const TElementTable& t) {
        for (const TElement& e : t) {
            mix(static_cast<std::uint32_t>(e.Color));
            mix((e.UseDefaultColor ? 0x100u : 0u) | e.Styles);
        }
    };
    mixTable(table);
    if (options.DarkScheme)
        mixTable(*options.DarkScheme);
    mix(static_cast<std::uint32_t>(options.Reading));
    // Fragments of two fonts keep theirs; without one the class is as it was.
    for (const char c : options.Font)
        mix(static_cast<unsigned char>(c));
    static constexpr char digits[] = "0123456789abcdef";
    std::string name = "tv-s";
    for (int shift = 28; shift >= 0; shift -= 4)
        name += digits[(hash >> shift) & 0xF];
    return name;
}

// Run picks the line-marking writer by this same condition, and that writer needs the line texts
// THtml5Tables builds under it. The two conditions have to change together.
bool MarksLines(const TOutputOptions& options)
{
    return options.LineNumbers || !options.HighlightLines.empty();
}

RuleSet RulesFor(const TElementTable& table, const TOutputOptions& options)
{
    RuleSet set{MarksLines(options), options.LineNumbers, !options.HighlightLines.empty(), options.Site,
                !options.Fragment, options.MarkInactive, {}, options.Site, false, FontDeclarations(options)};
    // A linked sheet's rules hold for every page that links it. An inline
    // fragment has rules only for its lines.
    if (options.Fragment && options.StylesheetHref.empty() &&
        (options.Format == TOutputFormat::Css || MarksLines(options)))
        set.Scope = ScopeClass(table, options);
    return set;
}

std::string EmbeddedRules(const TElementTable& table, const TOutputOptions& options)
{
    const RuleSet set = RulesFor(table, options);
    if (options.Format == TOutputFormat::Css)
        return CssRules(table, options.DarkScheme ? &*options.DarkScheme : nullptr, set, KindsOf(options.Reading));
    std::string out;
    AppendLineRules(out, set);
    if (set.Lines)
        AppendTargetRules(out, table, set);
    return out;
}

// The listing's <pre> start tag without its closing ">", for a label to join.
std::string ListingStartTag(const TElementTable& table, const TOutputOptions& options)
{
    const std::string_view gutter = options.LineNumbers ? GutterClass : std::string_view();
    const std::string scope = RulesFor(table, options).Scope;
    if (options.Format == TOutputFormat::Css)
        return Join({"<pre class=\"", ListingClass, scope.empty() ? "" : " ", scope, gutter.empty() ? "" : " ",
                     gutter, "\""});
    // The font goes with the listing's colours, where a paste keeps it.
    const std::string font = FontDeclarations(options);
    const std::string_view fontSeparator = font.empty() ? "" : ";";
    if (!scope.empty() || !gutter.empty())
        return Join({"<pre class=\"", scope, scope.empty() || gutter.empty() ? "" : " ", gutter, "\" style=\"",
                     ListingColors(table), fontSeparator, font, "\""});
    return Join({"<pre style=\"", ListingColors(table), fontSeparator, font, "\""});
}

// The leading space separates the attribute from the tag name that AppendHtml5Start writes just
// before it.
std::string PageBodyAttributes(const TElementTable& table, const TOutputOptions& options)
{
    if (options.Format == TOutputFormat::Css)
        return Join({" class=\"", PageClass, "\""});
    return Join({" style=\"", ListingColors(table), "\""});
}

void AppendLink(std::string& out, const std::string& href)
{
    out += "<link rel=\"stylesheet\" href=\"";
    AppendEscaped(out, href.data(), href.data() + href.size());
    out += "\">\n";
}

// The character of the valid UTF-8 sequence at p as a reference: "&#xE4;".
void AppendReference(std::string& html, const char* p, int length)
{
    static constexpr unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t code = static_cast<unsigned char>(p[0]) & LeadBits[length];
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
    char digits[8];
    const auto last = std::to_chars(digits, digits + sizeof digits, code, 16).ptr;
    html += "&#x";
    for (const char* d = digits; d < last; ++d)
        html += static_cast<char>(*d >= 'a' ? *d - 'a' + 'A' : *d);
    html += ';';
}

}  // namespace

// Alternates between skipping a run of ASCII and stepping over one longer sequence; a length of 0
// means that the bytes at p form none. An empty text counts as valid.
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

std::string StyleSheetText(const TElementTable& table, const TOutputOptions& options)
{
    TElementTable light = table;
    light[ekWhitespace].Styles = 0;
    std::optional<TElementTable> dark = options.DarkScheme;
    if (dark)
        (*dark)[ekWhitespace].Styles = 0;
    RuleSet set;
    set.Inactive = options.MarkInactive;
    set.Font = FontDeclarations(options);
    set.Site = options.Site;
    return CssRules(light, dark ? &*dark : nullptr, set, KindsOf(options.Reading));
}

std::string StyleSheetText(const TElementTable& table, const TElementTable* dark, TReading reading, bool markInactive)
{
    TOutputOptions options;
    if (dark)
        options.DarkScheme = *dark;
    options.Reading = reading;
    options.MarkInactive = markInactive;
    return StyleSheetText(table, options);
}

// With a dark table, the states become pairs of a light and a dark state, since one set of spans
// has to serve both schemes. Without one, Dark stays empty, so it may be indexed only when a dark
// table was given.
TPageSwitching::TPageSwitching(const TElementTable& table, const TElementTable* dark, TKindSet kinds)
    : Switches(table, kinds, TNoTags{})
{
    if (!dark) {
        for (std::size_t s = 0; s < Switches.StateCount(); ++s)
            Light.push_back(Switches.State(static_cast<std::uint16_t>(s)));
        return;
    }
    const TSwitchTable light = std::move(Switches);
    const TSwitchTable darkSwitches(*dark, kinds, TNoTags{});
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
    Switches = TSwitchTable::Product(light, darkSwitches, pairs);
    // Light and Dark run parallel to the combined states: if pair 5 is (2, 3), state 5 looks like
    // light state 2 and dark state 3.
    for (const auto& [a, b] : pairs) {
        Light.push_back(light.State(a));
        Dark.push_back(darkSwitches.State(b));
    }
}

THtml5Tables::THtml5Tables(const TElementTable& table, const TOutputOptions& options)
    : Switching(table, options.DarkScheme ? &*options.DarkScheme : nullptr, KindsOf(options.Reading)),
      Switches(Switching.Switches)
{
    // Span numbers of the switching states, by their start tags; 0 is none.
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
    const CssClasses classes = css ? MakeCssClasses(table, dark, Switching, options.Site) : CssClasses{};
    const TColor pageText = table[ekIdentifier].Color;
    for (std::size_t s = 0; s < Switching.Light.size(); ++s) {
        const Look look = StateLook(table, Switching.Light[s]);
        // Lines drawn in either scheme show on blanks too.
        bool decorated = (look.Styles & (esUnderline | esStrikeOut)) != 0;
        if (dark)
            decorated = decorated || (StateLook(*dark, Switching.Dark[s]).Styles & (esUnderline | esStrikeOut)) != 0;
        std::string open;
        if (css) {
            const std::string& name = classes.OfState[s];
            if (!name.empty())
                open = options.Site && name.find(' ') == std::string::npos ? Join({"<span class=", name, ">"})
                                                                           : Join({"<span class=\"", name, "\">"});
        } else if (!IsPlain(table, look)) {
            open = Join({"<span style=\"", StyleDeclarations(look, pageText, false), "\">"});
        }
        SpanOf.push_back(spanNumber(std::move(open), decorated));
    }
    InactiveSpanOf = SpanOf;
    if (options.MarkInactive) {
        for (std::size_t s = 0; s < Switching.Light.size(); ++s) {
            const Look look = StateLook(table, Switching.Light[s]);
            std::string open;
            if (css)
                open = Join({"<span class=\"", classes.OfState[s], classes.OfState[s].empty() ? "" : " ", InactiveClass, "\">"});
            else
                open = Join({"<span style=\"",
                             StyleDeclarations({Dimmed(look.Color, table[ekWhitespace].Color), look.Styles}, pageText, false),
                             "\">"});
            InactiveSpanOf[s] = spanNumber(std::move(open), Decorated[SpanOf[s]] != 0);
        }
    }
    SpanTexts = SpanEndTag;
    std::size_t longestSpan = 0;
    for (const std::string& open : spanOpen) {
        SpanOpen.push_back({static_cast<std::uint32_t>(SpanTexts.size()), static_cast<std::uint32_t>(open.size())});
        SpanTexts += open;
        longestSpan = std::max(longestSpan, open.size());
    }
    SpanTexts.append(TSwitchTable::TagsPadding * 2, '\0');

    IdPrefix = options.IdPrefix;
    // A site's lines are known by their place, its links by theirs: neither
    // needs a class, which would be a tenth of its pages' bytes.
    LinkStart = options.Site ? "<a" : Join({"<a class=\"", LinkClass, "\""});
    BareAttributes = options.Site;
    LineStart = options.Site ? "<span id=" : "<span id=\"";
    if (options.Site) {
        LineEnd = ">";
        MarkedLineEnd = css ? Join({" class=", HighlightClass, ">"})
                            : Join({" style=\"background:", CssColor(MarkColor(table)), "\">"});
    } else if (MarksLines(options)) {
        const std::string lineClass = Join({"\" class=\"", LineClass});
        LineEnd = Join({lineClass, "\">"});
        MarkedLineEnd = css ? Join({lineClass, " ", HighlightClass, "\">"})
                            : Join({lineClass, "\" style=\"background:", CssColor(MarkColor(table)), "\">"});
    }
    if (MarksLines(options)) {
        std::vector<std::pair<int, int>> sorted = options.HighlightLines;
        std::sort(sorted.begin(), sorted.end());
        for (const auto& range : sorted) {
            if (!Marked.empty() && range.first - 1 <= Marked.back().second)
                Marked.back().second = std::max(Marked.back().second, range.second);
            else
                Marked.push_back(range);
        }
    }
    // A line's start: its span with the id.
    const std::size_t lineStart = LineStart.size() + IdPrefix.size() + 12 +
                                  std::max(LineEnd.size(), MarkedLineEnd.size());
    MarkupRoom = lineStart + SpanEndTag.size() + longestSpan + SpanEndTag.size() * 2 + 2;
    Rules = EmbeddedRules(table, options);
    ListingStart = ListingStartTag(table, options);
    BodyAttributes = PageBodyAttributes(table, options);
}

TPageCharset PageCharset(const TTessivoHTML& c)
{
    if (c.OutputOptions().Format == TOutputFormat::Classic)
        return TPageCharset::Undeclared;
    return IsValidUtf8(c.Plain()) && IsValidUtf8(c.Title()) && IsValidUtf8(c.AddHeader()) &&
                   IsValidUtf8(c.AddBodyStart()) && IsValidUtf8(c.AddBodyEnd())
               ? TPageCharset::Utf8
               : TPageCharset::Windows1252;
}

void AppendHtmlText(std::string& html, std::string_view text, TPageCharset charset)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto plain = [charset](unsigned char c) {
        return c != '&' && c != '<' && c != '>' && c != '"' &&
               (charset == TPageCharset::Undeclared || (c >= 0x20 && c < 0x7F));
    };
    while (p < end) {
        const char* run = p;
        while (run < end && plain(static_cast<unsigned char>(*run)))
            ++run;
        html.append(p, run);
        if (run == end)
            break;
        p = run;
        const auto c = static_cast<unsigned char>(*p);
        const int length = c >= 0x80 ? bytescan::Utf8Length(p, end) : 1;
        static constexpr std::string_view Entities[] = {"&amp;", "&lt;", "&gt;", "&quot;"};
        if (c == '&' || c == '<' || c == '>' || c == '"')
            html += Entities[c == '&' ? 0 : c == '<' ? 1 : c == '>' ? 2 : 3];
        else if (length == 0 || c < 0x80)
            html += charset == TPageCharset::Utf8 ? "\xEF\xBF\xBD" : "&#xFFFD;";
        else if (charset == TPageCharset::Utf8)
            html.append(p, static_cast<std::size_t>(length));
        else
            AppendReference(html, p, length);
        p += length == 0 ? 1 : length;
    }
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
        out += options.Site ? "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\""
                            : "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
        out += utf8 ? "utf-8" : "windows-1252";
        out += "\">\n";
        if (options.Site)
            out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
        out += "<title>";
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
        if (options.Site) {
            out += "<header>";
            out += c.PageHeader();
            out += "</header>\n<main>\n";
        }
    }
    out += tables.ListingStart;
    if (options.Site && !c.ListingLabel().empty()) {
        out += " aria-label=\"";
        AppendHtmlText(out, c.ListingLabel(), utf8 ? TPageCharset::Utf8 : TPageCharset::Windows1252);
        out += '"';
    }
    out += '>';
    KeepFirstLineFeed(out, c.Plain(), false);
}

void AppendHtml5End(std::string& out, const TTessivoHTML& c, const TOutputOptions& options)
{
    out += "</pre>";
    if (options.Fragment)
        return;
    if (options.Site)
        out += "\n</main>\n";
    // A line's number is a link to the line: a click in the gutter goes
    // there, and the line is marked as the page's target. A site's pages
    // share a script that does it.
    if (options.LineNumbers && !options.Site)
        out += "\n<script>document.addEventListener(\"click\",function(e){var l=e.target.closest&&"
               "e.target.closest(\".tv-g>.tv-l\");if(l&&e.clientX-l.getBoundingClientRect().left<"
               "parseFloat(getComputedStyle(l).paddingLeft))location.hash=l.id})</script>";
    out += c.AddBodyEnd();
    out += "\n</body>\n</html>\n";
}
