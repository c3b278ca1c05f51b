#include "conditionals.h"

#include <algorithm>
#include <cstdint>

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldedName(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A directive's word ("ifdef", folded) and the text after it up to its close.
struct DirectiveParts {
    std::string word;
    std::string_view argument;
};

DirectiveParts Split(std::string_view directive)
{
    const std::size_t start = directive.starts_with("(*") ? 3 : 2;
    const std::size_t close = directive.ends_with("*)") && directive.size() >= start + 2 ? directive.size() - 2
                              : directive.ends_with("}")                                ? directive.size() - 1
                                                                                        : directive.size();
    if (close <= start)
        return {};
    std::size_t end = start;
    while (end < close && IsNameChar(directive[end]))
        ++end;
    return {FoldedName(directive.substr(start, end - start)), directive.substr(end, close - end)};
}

// The first name of an argument ("X" of " X some comment").
std::string_view FirstName(std::string_view argument)
{
    argument = Trimmed(argument);
    std::size_t end = 0;
    while (end < argument.size() && IsNameChar(argument[end]))
        ++end;
    return argument.substr(0, end);
}

// The value of a condition: what {$IF} expressions compute.
struct Value {
    enum class Kind : std::uint8_t { Unknown, Boolean, Integer, Text } kind = Kind::Unknown;
    bool boolean = false;
    std::int64_t integer = 0;
    std::string text;

    static Value Of(bool b) { return {Kind::Boolean, b, 0, {}}; }
    static Value Of(std::int64_t i) { return {Kind::Integer, false, i, {}}; }
    bool Known() const { return kind != Kind::Unknown; }
};

// A recursive descent over an {$IF} expression with Pascal's precedence;
// Kleene's logic where a part is unknown.
class Expression {
public:
    Expression(std::string_view text, const TCompilerSymbols& symbols, const std::string& mode, int depth = 0)
        : text_(text), symbols_(symbols), mode_(mode), depth_(depth)
    {
    }

    Value Evaluate()
    {
        Value value = Relation();
        Blanks();
        return at_ == text_.size() ? value : Value{};  // text left over: not understood
    }

private:
    void Blanks()
    {
        while (at_ < text_.size() && IsBlank(text_[at_]))
            ++at_;
    }
    bool Symbol(std::string_view symbol)
    {
        Blanks();
        if (text_.substr(at_, symbol.size()) != symbol)
            return false;
        at_ += symbol.size();
        return true;
    }
    std::string_view PeekName()
    {
        Blanks();
        std::size_t end = at_;
        if (end < text_.size() && IsNameStart(text_[end]))
            while (end < text_.size() && IsNameChar(text_[end]))
                ++end;
        return text_.substr(at_, end - at_);
    }
    bool Word(std::string_view word)
    {
        const std::string_view name = PeekName();
        if (FoldedName(name) != word)
            return false;
        at_ += name.size();
        return true;
    }

    Value Relation();
    Value Sum();
    Value Product();
    Value Factor();
    Value Name(std::string_view name);
    Value Function(const std::string& name);
    Value Number();
    Value Text();
    Value MacroValue(const std::string& value) const;

    std::string_view text_;
    std::size_t at_ = 0;
    const TCompilerSymbols& symbols_;
    const std::string& mode_;
    int depth_;
};

Value Not(const Value& v)
{
    if (v.kind == Value::Kind::Boolean)
        return Value::Of(!v.boolean);
    if (v.kind == Value::Kind::Integer)
        return Value::Of(~v.integer);
    return {};
}

// and, or, xor of booleans (or integers, bit by bit), false and true
// deciding an unknown side where they can.
Value Logic(const Value& a, const Value& b, char op)
{
    if (a.kind == Value::Kind::Integer && b.kind == Value::Kind::Integer)
        return Value::Of(op == '&' ? (a.integer & b.integer) : op == '|' ? (a.integer | b.integer) : (a.integer ^ b.integer));
    const auto known = [](const Value& v) { return v.kind == Value::Kind::Boolean; };
    if (op == '&' && ((known(a) && !a.boolean) || (known(b) && !b.boolean)))
        return Value::Of(false);
    if (op == '|' && ((known(a) && a.boolean) || (known(b) && b.boolean)))
        return Value::Of(true);
    if (!known(a) || !known(b))
        return {};
    return Value::Of(op == '&' ? (a.boolean && b.boolean) : op == '|' ? (a.boolean || b.boolean) : (a.boolean != b.boolean));
}

Value Compare(const Value& a, const Value& b, std::string_view op)
{
    int order = 0;
    if (a.kind == Value::Kind::Integer && b.kind == Value::Kind::Integer)
        order = a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    else if (a.kind == Value::Kind::Text && b.kind == Value::Kind::Text)
        order = a.text.compare(b.text) < 0 ? -1 : a.text == b.text ? 0 : 1;
    else if (a.kind == Value::Kind::Boolean && b.kind == Value::Kind::Boolean)
        order = static_cast<int>(a.boolean) - static_cast<int>(b.boolean);
    else
        return {};
    if (op == "=")
        return Value::Of(order == 0);
    if (op == "<>")
        return Value::Of(order != 0);
    if (op == "<")
        return Value::Of(order < 0);
    if (op == ">")
        return Value::Of(order > 0);
    if (op == "<=")
        return Value::Of(order <= 0);
    return Value::Of(order >= 0);
}

Value Expression::Relation()
{
    Value left = Sum();
    for (const std::string_view op : {"<>", "<=", ">=", "=", "<", ">"})
        if (Symbol(op))
            return Compare(left, Sum(), op);
    return left;
}

Value Expression::Sum()
{
    Value value = Product();
    while (true) {
        if (Symbol("+")) {
            const Value right = Product();
            if (value.kind == Value::Kind::Integer && right.kind == Value::Kind::Integer)
                value = Value::Of(value.integer + right.integer);
            else if (value.kind == Value::Kind::Text && right.kind == Value::Kind::Text)
                value.text += right.text;
            else
                value = {};
        } else if (Symbol("-")) {
            const Value right = Product();
            value = value.kind == Value::Kind::Integer && right.kind == Value::Kind::Integer
                        ? Value::Of(value.integer - right.integer)
                        : Value{};
        } else if (Word("or")) {
            value = Logic(value, Product(), '|');
        } else if (Word("xor")) {
            value = Logic(value, Product(), '^');
        } else {
            return value;
        }
    }
}

Value Expression::Product()
{
    Value value = Factor();
    while (true) {
        if (Word("and")) {
            value = Logic(value, Factor(), '&');
            continue;
        }
        char op = 0;
        if (Symbol("*"))
            op = '*';
        else if (Word("div"))
            op = '/';
        else if (Word("mod"))
            op = '%';
        else if (Word("shl"))
            op = '<';
        else if (Word("shr"))
            op = '>';
        else
            return value;
        const Value right = Factor();
        if (value.kind != Value::Kind::Integer || right.kind != Value::Kind::Integer ||
            ((op == '/' || op == '%') && right.integer == 0) || ((op == '<' || op == '>') && (right.integer < 0 || right.integer > 63))) {
            value = {};
            continue;
        }
        const std::int64_t a = value.integer, b = right.integer;
        value = Value::Of(op == '*'   ? static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b))
                          : op == '/' ? a / b
                          : op == '%' ? a % b
                          : op == '<' ? static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b)
                                      : a >> b);
    }
}

Value Expression::Factor()
{
    Blanks();
    if (at_ >= text_.size())
        return {};
    if (Word("not"))
        return Not(Factor());
    if (Symbol("(")) {
        Value value = Relation();
        return Symbol(")") ? value : Value{};
    }
    if (Symbol("-")) {
        const Value value = Factor();
        return value.kind == Value::Kind::Integer ? Value::Of(-value.integer) : Value{};
    }
    if (Symbol("+"))
        return Factor();
    const char c = text_[at_];
    if ((c >= '0' && c <= '9') || c == '$' || c == '%' || c == '&')
        return Number();
    if (c == '\'')
        return Text();
    const std::string_view name = PeekName();
    if (name.empty()) {
        at_ = text_.size();  // a character no expression has
        return {};
    }
    at_ += name.size();
    return Name(name);
}

Value Expression::Number()
{
    int base = 10;
    if (text_[at_] == '$' || text_[at_] == '%' || text_[at_] == '&') {
        base = text_[at_] == '$' ? 16 : text_[at_] == '%' ? 2 : 8;
        ++at_;
    }
    std::uint64_t value = 0;
    bool any = false;
    for (; at_ < text_.size(); ++at_) {
        const char c = LowerAscii(text_[at_]);
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
        if (c == '_')
            continue;
        if (digit >= base)
            break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        any = true;
    }
    if (!any || (at_ < text_.size() && (text_[at_] == '.' || IsNameChar(text_[at_])))) {
        at_ = text_.size();  // a real number or a malformed one: not decided here
        return {};
    }
    return Value::Of(static_cast<std::int64_t>(value));
}

Value Expression::Text()
{
    std::string text;
    ++at_;
    while (at_ < text_.size()) {
        if (text_[at_] == '\'') {
            if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                text += '\'';
                at_ += 2;
                continue;
            }
            ++at_;
            Value value;
            value.kind = Value::Kind::Text;
            value.text = std::move(text);
            return value;
        }
        text += text_[at_++];
    }
    return {};
}

// A macro's value is text the compiler puts in place of its name.
Value Expression::MacroValue(const std::string& value) const
{
    if (depth_ >= 8)
        return {};
    Expression inner(value, symbols_, mode_, depth_ + 1);
    return inner.Evaluate();
}

Value Expression::Name(std::string_view written)
{
    const std::string name = FoldedName(written);
    if (name == "defined" || name == "undefined" || name == "declared" || name == "sizeof" || name == "option" ||
        name == "high" || name == "low")
        return Function(name);
    if (name == "true" || name == "false")
        return Value::Of(name == "true");
    const std::string* value = symbols_.Value(name);
    // A name without a value, or none at all: the compiler would stop
    // here, or MacPas would take it as false; neither is read as decided.
    if (!value || value->empty())
        return {};
    return MacroValue(*value);
}

Value Expression::Function(const std::string& name)
{
    // MacPas writes "defined X" without parentheses.
    const bool parenthesised = Symbol("(");
    const std::string_view argument = PeekName();
    at_ += argument.size();
    if (parenthesised) {
        // Arguments such as sizeof(array of byte) are not read here.
        while (at_ < text_.size() && text_[at_] != ')')
            ++at_;
        if (!Symbol(")"))
            return {};
    }
    if (argument.empty())
        return {};
    const std::optional<bool> defined = symbols_.DefinedIfKnown(argument);
    if (!defined)
        return {};
    if (name == "defined")
        return Value::Of(*defined);
    if (name == "undefined")
        return Value::Of(!*defined);
    return {};  // what only the compiler's symbol tables know
}

}  // namespace

TCompilerSymbols TConditionalOptions::StartSymbols() const
{
    TCompilerSymbols symbols = TCompilerSymbols::Predefined(
        Target.Os.empty() ? *CompilerTargetByName(DefaultCompilerTarget) : Target);
    for (const std::string& name : Defines) {
        // fpc's -dNAME:=VALUE
        const std::size_t assign = name.find(":=");
        if (assign == std::string::npos)
            symbols.Define(name);
        else
            symbols.Define(name.substr(0, assign), name.substr(assign + 2));
    }
    for (const std::string& name : Undefines)
        symbols.Undefine(name);
    return symbols;
}

void TCompilerSymbols::Define(std::string_view name, std::string_view value)
{
    values_[FoldedName(name)] = std::string(Trimmed(value));
}

void TCompilerSymbols::Undefine(std::string_view name)
{
    std::string folded = FoldedName(name);
    values_.erase(folded);
    if (unsettled_)
        undefined_.insert(std::move(folded));
}

std::optional<bool> TCompilerSymbols::DefinedIfKnown(std::string_view name) const
{
    if (Defined(name))
        return true;
    if (unsettled_ && !undefined_.contains(FoldedName(name)))
        return std::nullopt;
    return false;
}

const std::string* TCompilerSymbols::Value(std::string_view name) const
{
    const auto found = values_.find(FoldedName(name));
    return found == values_.end() ? nullptr : &found->second;
}

std::vector<std::string> TCompilerSymbols::Listing() const
{
    std::vector<std::string> names;
    for (const auto& [name, value] : values_)
        names.push_back(value.empty() ? name : name + "=" + value);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> IncludedFileName(std::string_view directive)
{
    const DirectiveParts parts = Split(directive);
    if ((parts.word != "i" && parts.word != "include") || parts.argument.empty() ||
        (parts.argument.front() != ' ' && parts.argument.front() != '\t'))
        return std::nullopt;
    std::string_view argument = Trimmed(parts.argument);
    if (argument.size() >= 2 && argument.front() == '\'' && argument.back() == '\'')
        argument = argument.substr(1, argument.size() - 2);
    if (argument.empty() || argument.front() == '%' || argument.front() == '+' || argument.front() == '-')
        return std::nullopt;
    return std::string(argument);
}

std::vector<std::string> IncludeFileCandidates(std::string_view name)
{
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::string written(name);
    if (file.find('.') != std::string_view::npos)
        return {written};
    return {written, written + ".inc", written + ".pp", written + ".pas"};
}

TConditionalReader::TConditionalReader(TCompilerSymbols symbols) : symbols_(std::move(symbols)) {}

bool TConditionalReader::Decide(TTruth truth)
{
    if (truth == TTruth::Unknown) {
        metUnknown_ = true;
        return unknownAs_;
    }
    return truth == TTruth::True;
}

void TConditionalReader::Open(TTruth condition)
{
    TFrame frame;
    frame.parentActive = Active();
    frame.current = frame.parentActive && Decide(condition);
    frame.taken = frame.current || !frame.parentActive;
    frames_.push_back(frame);
}

void TConditionalReader::Alternative(std::optional<TTruth> condition)
{
    if (frames_.empty())
        return;
    TFrame& frame = frames_.back();
    if (frame.taken) {
        frame.current = false;
        return;
    }
    frame.current = !condition || Decide(*condition);
    frame.taken = frame.current;
}

TConditionalReader::TTruth TConditionalReader::Evaluate(std::string_view expression) const
{
    const Value value = Expression(expression, symbols_, mode_).Evaluate();
    if (value.kind == Value::Kind::Boolean)
        return value.boolean ? TTruth::True : TTruth::False;
    if (value.kind == Value::Kind::Integer)
        return value.integer != 0 ? TTruth::True : TTruth::False;
    return TTruth::Unknown;
}

void TConditionalReader::SetMode(std::string_view mode)
{
    // The macros of the modes, as fpc defines them.
    static constexpr std::pair<std::string_view, std::string_view> Macros[] = {
        {"objfpc", "FPC_OBJFPC"}, {"delphi", "FPC_DELPHI"}, {"delphiunicode", "FPC_DELPHI"}, {"tp", "FPC_TP"},
        {"macpas", "FPC_MACPAS"}, {"iso", "FPC_ISO"}, {"extendedpascal", "FPC_EXTENDEDPASCAL"},
    };
    for (const auto& [name, macro] : Macros)
        if (name == mode_)
            symbols_.Undefine(macro);
    if (mode_ == "delphiunicode") {
        symbols_.Undefine("FPC_UNICODESTRINGS");
        symbols_.Undefine("UNICODE");
    }
    mode_ = FoldedName(mode);
    for (const auto& [name, macro] : Macros)
        if (name == mode_)
            symbols_.Define(macro);
    if (mode_ == "delphiunicode") {
        symbols_.Define("FPC_UNICODESTRINGS");
        symbols_.Define("UNICODE");
    }
}

std::optional<std::string> TConditionalReader::Directive(std::string_view text)
{
    const DirectiveParts parts = Split(text);
    const std::string& word = parts.word;
    if (word == "ifdef" || word == "ifndef") {
        const std::string_view name = FirstName(parts.argument);
        const std::optional<bool> defined = symbols_.DefinedIfKnown(name);
        Open(!defined ? TTruth::Unknown : (word == "ifdef") == *defined ? TTruth::True : TTruth::False);
    } else if (word == "if" || word == "ifc") {
        Open(Active() ? Evaluate(parts.argument) : TTruth::False);
    } else if (word == "ifopt") {
        Open(TTruth::Unknown);
    } else if (word == "elseif" || word == "elsif" || word == "elifc") {
        const bool decides = !frames_.empty() && !frames_.back().taken;
        Alternative(decides ? Evaluate(parts.argument) : TTruth::False);
    } else if (word == "else" || word == "elsec") {
        Alternative(std::nullopt);
    } else if (word == "endif" || word == "ifend" || word == "endc") {
        if (!frames_.empty())
            frames_.pop_back();
    } else if (!Active()) {
        return std::nullopt;
    } else if (word == "define" || word == "definec" || word == "setc") {
        // {$DEFINE X}, {$DEFINE X := value}, {$SETC X := value} (or "= value").
        const std::string_view argument = Trimmed(parts.argument);
        const std::string_view name = FirstName(argument);
        std::string_view rest = Trimmed(argument.substr(name.size()));
        if (rest.starts_with(":="))
            rest.remove_prefix(2);
        else if (word == "setc" && rest.starts_with('='))
            rest.remove_prefix(1);
        else
            rest = {};
        if (!name.empty())
            symbols_.Define(name, rest);
    } else if (word == "undef") {
        symbols_.Undefine(FirstName(parts.argument));
    } else if (word == "mode") {
        SetMode(FirstName(parts.argument));
    } else {
        return IncludedFileName(text);
    }
    return std::nullopt;
}

namespace {

// One reading of a source with its includes, the unknown conditions taken
// one way: the ranges it does not compile.
class InactiveReading {
public:
    InactiveReading(std::string_view text, const std::vector<TToken>& tokens, const TIncludeReader& include)
        : text_(text), tokens_(tokens), include_(include)
    {
    }

    std::vector<TTextRange> Read(TConditionalReader& reader)
    {
        std::vector<TTextRange> ranges;
        constexpr std::uint32_t None = ~std::uint32_t{0};
        std::uint32_t start = None;  // where the text not compiled began
        for (const TToken& token : tokens_) {
            if (token.Kind != ekDirective)
                continue;
            const bool wasActive = reader.Active();
            const std::optional<std::string> included =
                reader.Directive(text_.substr(token.Offset, token.Length));
            if (included)
                ReadInclude(reader, *included, 0);
            if (wasActive && !reader.Active())
                start = token.Offset + token.Length;
            else if (!wasActive && reader.Active() && start != None) {
                ranges.push_back({start, token.Offset - start});
                start = None;
            }
        }
        if (start != None && start < text_.size())
            ranges.push_back({start, static_cast<std::uint32_t>(text_.size()) - start});
        return ranges;
    }

private:
    // An include file's directives, read in the including state.
    void ReadInclude(TConditionalReader& reader, const std::string& name, int depth)
    {
        if (depth >= 16 || !include_)
            return;
        const std::optional<std::string> text = include_(name);
        if (!text)
            return;
        TTessivoHTML tokenizer;
        TOutputOptions options;
        options.Reading = TReading::Modern;
        tokenizer.SetOutputOptions(options);
        tokenizer.SetPlain(*text);
        for (const TToken& token : tokenizer.Tokens()) {
            if (token.Kind != ekDirective)
                continue;
            if (const auto nested = reader.Directive(std::string_view(*text).substr(token.Offset, token.Length)))
                ReadInclude(reader, *nested, depth + 1);
        }
    }

    std::string_view text_;
    const std::vector<TToken>& tokens_;
    const TIncludeReader& include_;
};

}  // namespace

std::vector<TTextRange> CommonRanges(const std::vector<TTextRange>& a, const std::vector<TTextRange>& b)
{
    std::vector<TTextRange> common;
    std::size_t j = 0;
    for (const TTextRange& x : a) {
        while (j < b.size() && b[j].Offset + b[j].Length <= x.Offset)
            ++j;
        for (std::size_t k = j; k < b.size() && b[k].Offset < x.Offset + x.Length; ++k) {
            const std::uint32_t begin = std::max(x.Offset, b[k].Offset);
            const std::uint32_t end = std::min(x.Offset + x.Length, b[k].Offset + b[k].Length);
            if (begin < end)
                common.push_back({begin, end - begin});
        }
    }
    return common;
}

std::vector<TTextRange> FindInactiveCode(std::string_view text, const std::vector<TToken>& tokens,
                                         const TCompilerSymbols& start, const TIncludeReader& include)
{
    InactiveReading reading(text, tokens, include);
    TConditionalReader first(start);
    std::vector<TTextRange> inactive = reading.Read(first);
    if (!first.MetUnknown())
        return inactive;
    TConditionalReader second(start);
    second.TakeUnknownAs(false);
    return CommonRanges(inactive, reading.Read(second));
}
