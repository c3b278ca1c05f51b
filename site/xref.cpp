#include "xref.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "workpool.h"

namespace site {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A name as Pascal compares names, ASCII case ignored and the & of an
// escaped identifier left out, as a 64-bit hash: two names of a tree meet
// in one by chance about once in 10^19 pairs.
using NameKey = std::uint64_t;

NameKey KeyOf(std::string_view text)
{
    if (!text.empty() && text.front() == '&')
        text.remove_prefix(1);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(Lower(c));
        hash *= 0x100000001b3ull;
    }
    return hash ^ (hash >> 29);
}

NameKey Dotted(NameKey prefix, NameKey part)
{
    return (prefix * 0x9E3779B97F4A7C15ull) ^ part ^ 0x2e;
}

// The words the parser knows by their spelling. Kinds from the reading
// are not relied on for them: an include file read alone may have had its
// directive words read as identifiers.
enum Code : std::uint8_t {
    cNone,  // no word: a symbol, a literal
    cName,  // a word of no meaning to the parser
    cAbstract, cAsm, cBegin, cBitpacked, cCase, cClass, cConst, cConstref, cConstructor, cContains, cDefault,
    cDestructor, cDispinterface, cDo, cElse, cEnd, cExcept, cExternal, cFinalization, cFinally, cFor, cForward,
    cFunction, cGeneric, cGoto, cHelper, cImplementation, cIn, cInherited, cInitialization, cInterface, cLabel,
    cLibrary, cObject, cOf, cOn, cOperator, cOut, cPackage, cPacked, cProcedure, cProgram, cProperty, cRecord,
    cReference, cRequires, cResourcestring, cSealed, cThreadvar, cTo, cTry, cType, cUnit, cUntil, cUses, cVar,
    cWith, cPrivate, cProtected, cPublic, cPublished, cAutomated, cStrict, cMode,
    // Markers in a file's pieces for the directives that shape the text.
    cIf, cElseBranch, cEndIf, cInclude,
};

struct WordInfo {
    Code code = cName;
    bool reserved = false;   // reserved wherever it stands: never a name
    bool directive = false;  // may follow a heading or a variable as a directive
};

const std::unordered_map<std::string_view, WordInfo>& Words()
{
    static const std::unordered_map<std::string_view, WordInfo> words = [] {
        std::unordered_map<std::string_view, WordInfo> table;
        for (const std::string_view word :
             {"and", "array", "as", "div", "downto", "except", "exports", "file", "finally", "goto", "if", "in", "is",
              "mod", "nil", "not", "or", "raise", "repeat", "set", "shl", "shr", "string", "then", "to", "until",
              "while", "xor", "inline", "inherited"})
            table[word].reserved = true;
        const std::pair<std::string_view, Code> reserved[] = {
            {"asm", cAsm}, {"begin", cBegin}, {"case", cCase}, {"class", cClass}, {"const", cConst},
            {"constructor", cConstructor}, {"destructor", cDestructor}, {"dispinterface", cDispinterface},
            {"do", cDo}, {"else", cElse}, {"end", cEnd}, {"except", cExcept}, {"finalization", cFinalization},
            {"finally", cFinally}, {"for", cFor}, {"function", cFunction}, {"goto", cGoto},
            {"implementation", cImplementation}, {"in", cIn}, {"inherited", cInherited},
            {"initialization", cInitialization}, {"interface", cInterface}, {"label", cLabel}, {"library", cLibrary},
            {"object", cObject}, {"of", cOf}, {"operator", cOperator}, {"out", cOut}, {"packed", cPacked},
            {"procedure", cProcedure}, {"program", cProgram}, {"property", cProperty}, {"record", cRecord},
            {"resourcestring", cResourcestring}, {"threadvar", cThreadvar}, {"to", cTo}, {"try", cTry},
            {"type", cType}, {"unit", cUnit}, {"until", cUntil}, {"uses", cUses}, {"var", cVar}, {"with", cWith},
        };
        for (const auto& [word, code] : reserved) {
            table[word].code = code;
            table[word].reserved = true;
        }
        const std::pair<std::string_view, Code> plain[] = {
            {"abstract", cAbstract}, {"bitpacked", cBitpacked}, {"constref", cConstref}, {"contains", cContains},
            {"default", cDefault}, {"external", cExternal}, {"forward", cForward}, {"generic", cGeneric},
            {"helper", cHelper}, {"on", cOn}, {"package", cPackage}, {"reference", cReference},
            {"requires", cRequires}, {"sealed", cSealed}, {"private", cPrivate}, {"protected", cProtected},
            {"public", cPublic}, {"published", cPublished}, {"automated", cAutomated}, {"strict", cStrict},
            // Classes of other runtimes, read as classes.
            {"objcclass", cClass}, {"objcprotocol", cClass}, {"objccategory", cClass}, {"cppclass", cClass},
        };
        for (const auto& [word, code] : plain)
            table[word].code = code;
        for (const std::string_view word :
             {"abstract", "alias", "assembler", "cdecl", "cppdecl", "cvar", "compilerproc", "deprecated", "dispid",
              "dynamic", "enumerator", "experimental", "export", "external", "far", "far16", "final", "forward",
              "hardfloat", "inline", "interrupt", "iocheck", "local", "message", "ms_abi_default", "ms_abi_cdecl",
              "mwpascal", "near", "noinline", "noreturn", "nostackframe", "oldfpccall", "overload", "override",
              "pascal", "platform", "public", "register", "reintroduce", "rtlproc", "safecall", "saveregisters",
              "softfloat", "static", "stdcall", "syscall", "sysv_abi_default", "sysv_abi_cdecl", "unimplemented",
              "varargs", "vectorcall", "virtual", "weakexternal", "winapi", "internproc", "internconst", "library",
              "unsafe", "delayed", "section"})
            table[word].directive = true;
        return table;
    }();
    return words;
}

// The parser's words by their keys.
const std::unordered_map<NameKey, WordInfo>& WordsByKey()
{
    static const std::unordered_map<NameKey, WordInfo> words = [] {
        std::unordered_map<NameKey, WordInfo> table;
        for (const auto& [word, info] : Words())
            table.emplace(KeyOf(word), info);
        return table;
    }();
    return words;
}

WordInfo InfoOf(NameKey key)
{
    const auto& words = WordsByKey();
    const auto found = words.find(key);
    return found == words.end() ? WordInfo{} : found->second;
}

bool IsRoutineCode(Code code)
{
    return code == cProcedure || code == cFunction || code == cConstructor || code == cDestructor ||
           code == cOperator;
}

bool IsVisibilityCode(Code code)
{
    return code == cPrivate || code == cProtected || code == cPublic || code == cPublished || code == cAutomated ||
           code == cStrict;
}

// One piece of a file as the parser sees it: a word, a literal, one symbol
// (":=" and ".." count as one), or a marker for a directive (code cIf...,
// with an include's file in target).
struct Piece {
    std::int32_t file = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    TElementKind kind = ekWhitespace;
    Code code = cNone;
    bool reserved = false;
    bool directive = false;
    char symbol = 0;   // a one-character symbol; '=' + 128 for ":=", '.' + 128 for ".."
    NameKey name = 0;  // words: their key; include markers: the file
};

std::string_view FolderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view NameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = Lower(c);
    return folded;
}

int Depth(std::string_view folder)
{
    return folder.empty() ? 0 : static_cast<int>(std::count(folder.begin(), folder.end(), '/')) + 1;
}

// Steps from one folder to another: up to their common folder, then down.
int Distance(std::string_view a, std::string_view b)
{
    int common = 0;
    std::size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const std::size_t endA = std::min(a.find('/', i), a.size());
        const std::size_t endB = std::min(b.find('/', i), b.size());
        if (endA != endB || a.substr(i, endA - i) != b.substr(i, endB - i))
            break;
        ++common;
        i = endA + 1;
    }
    return Depth(a) - common + Depth(b) - common;
}

// "a/./b/../c" as "a/c", backslashes as slashes; nothing when it leaves the tree.
std::optional<std::string> Normalized(std::string_view folder, std::string_view relative)
{
    std::vector<std::string> parts;
    const auto add = [&](std::string_view path) {
        std::string item;
        for (std::size_t i = 0; i <= path.size(); ++i) {
            const char c = i < path.size() ? path[i] : '/';
            if (c != '/' && c != '\\') {
                item += c;
                continue;
            }
            if (item == "..") {
                if (parts.empty())
                    return false;
                parts.pop_back();
            } else if (!item.empty() && item != ".") {
                parts.push_back(item);
            }
            item.clear();
        }
        return true;
    };
    if (!add(relative.starts_with('/') ? std::string_view() : folder) || !add(relative))
        return std::nullopt;
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

// The include directive's file name, or nothing: {$I name}, {$INCLUDE 'a b.inc'},
// (*$i name*); not the switches {$I+} and {$I-}, nor {$I %DATE%}.
std::optional<std::string> IncludedName(std::string_view directive)
{
    const std::size_t start = directive.starts_with("(*") ? 3 : 2;
    const std::size_t close = directive.ends_with("*)") ? directive.size() - 2
                              : directive.ends_with("}") ? directive.size() - 1
                                                         : directive.size();
    if (close <= start)
        return std::nullopt;
    std::size_t word = start;
    while (word < close && (directive[word] | 0x20) >= 'a' && (directive[word] | 0x20) <= 'z')
        ++word;
    const std::string name = Folded(directive.substr(start, word - start));
    if ((name != "i" && name != "include") || word >= close || (directive[word] != ' ' && directive[word] != '\t'))
        return std::nullopt;
    std::string_view argument = directive.substr(word, close - word);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!argument.empty() && blank(argument.front()))
        argument.remove_prefix(1);
    while (!argument.empty() && blank(argument.back()))
        argument.remove_suffix(1);
    if (argument.size() >= 2 && argument.front() == '\'' && argument.back() == '\'')
        argument = argument.substr(1, argument.size() - 2);
    if (argument.empty() || argument.front() == '%' || argument.front() == '+' || argument.front() == '-')
        return std::nullopt;
    return std::string(argument);
}

// The directive's word, folded: "ifdef" for {$IFDEF X}.
std::string DirectiveWord(std::string_view directive)
{
    const std::size_t start = directive.starts_with("(*") ? 3 : 2;
    std::size_t end = start;
    while (end < directive.size() &&
           (((directive[end] | 0x20) >= 'a' && (directive[end] | 0x20) <= 'z') || directive[end] == '_'))
        ++end;
    return Folded(directive.substr(start, std::min(end, directive.size()) - start));
}

// The same as pool.ForEach, the largest first by weight (so that the
// largest do not start last and keep the others waiting).
template <class Work>
void ForEachLargestFirst(WorkPool& pool, const std::vector<std::size_t>& weights, Work work)
{
    std::vector<std::size_t> order(weights.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return weights[x] > weights[y]; });
    pool.ForEach(order.size(), [&](std::size_t k) { work(order[k]); });
}

// A map of 64-bit keys to declarations, open addressing: the tables of a
// tree hold hundreds of thousands of names, looked up millions of times.
class Table {
public:
    // The value under key, or -1.
    int Find(std::uint64_t key) const
    {
        if (keys_.empty())
            return -1;
        for (std::size_t i = Mix(key) & mask_;; i = (i + 1) & mask_) {
            if (keys_[i] == key)
                return values_[i];
            if (keys_[i] == Empty)
                return -1;
        }
    }
    bool Contains(std::uint64_t key) const { return Find(key) >= 0; }
    std::size_t Size() const { return size_; }
    // Puts value under key unless one is there; gives the value that is.
    int Insert(std::uint64_t key, int value)
    {
        if (key == Empty)
            key = Empty - 1;  // a key that is the empty mark, by a chance of 2^-64
        if ((size_ + 1) * 4 > keys_.size() * 3)
            Grow();
        for (std::size_t i = Mix(key) & mask_;; i = (i + 1) & mask_) {
            if (keys_[i] == key)
                return values_[i];
            if (keys_[i] == Empty) {
                keys_[i] = key;
                values_[i] = value;
                ++size_;
                return value;
            }
        }
    }
    // Room for count keys without growing.
    void Reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity * 3 < (count + 1) * 4)
            capacity *= 2;
        if (capacity > keys_.size())
            Rehash(capacity);
    }
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != Empty)
                visit(keys_[i], values_[i]);
    }

private:
    static constexpr std::uint64_t Empty = ~std::uint64_t{0};
    static std::size_t Mix(std::uint64_t x)
    {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return static_cast<std::size_t>(x);
    }
    void Grow() { Rehash(keys_.empty() ? 16 : keys_.size() * 2); }
    void Rehash(std::size_t capacity)
    {
        std::vector<std::uint64_t> keys = std::move(keys_);
        std::vector<int> values = std::move(values_);
        keys_.assign(capacity, Empty);
        values_.assign(capacity, -1);
        mask_ = capacity - 1;
        size_ = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != Empty)
                Insert(keys[i], values[i]);
    }

    std::vector<std::uint64_t> keys_;
    std::vector<int> values_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace

std::string_view KindName(DeclarationKind kind)
{
    switch (kind) {
    case DeclarationKind::Type: return "type";
    case DeclarationKind::Class: return "class";
    case DeclarationKind::Record: return "record";
    case DeclarationKind::Interface: return "interface";
    case DeclarationKind::Object: return "object";
    case DeclarationKind::Enumeration: return "enumeration";
    case DeclarationKind::EnumerationValue: return "enumeration value";
    case DeclarationKind::Constant: return "constant";
    case DeclarationKind::Variable: return "variable";
    case DeclarationKind::ResourceString: return "resource string";
    case DeclarationKind::Procedure: return "procedure";
    case DeclarationKind::Function: return "function";
    case DeclarationKind::Constructor: return "constructor";
    case DeclarationKind::Destructor: return "destructor";
    case DeclarationKind::Operator: return "operator";
    case DeclarationKind::Property: return "property";
    case DeclarationKind::Field: return "field";
    }
    return "declaration";
}

namespace {

// The tree's files by their folded names, for finding units and includes.
class FileIndex {
public:
    explicit FileIndex(const std::vector<SourceFile>& files) : files_(files)
    {
        for (int i = 0; i < static_cast<int>(files.size()); ++i) {
            byName_[Folded(NameOf(files[i].path))].push_back(i);
            byPath_.emplace(Folded(files[i].path), i);
        }
    }

    // The file of that folded name nearest to the folder of from: the same
    // folder first, then the fewest steps. Two at the same distance (a unit
    // of each processor beside each other, say) make it unknown: -1, as for
    // none. accept(file) may turn candidates down.
    template <class Accept>
    int Nearest(const std::string& name, int from, Accept accept) const
    {
        return Nearest(std::initializer_list<std::string>{name}, from, accept);
    }
    // The same over files of any of these names.
    template <class Accept>
    int Nearest(std::initializer_list<std::string> names, int from, Accept accept) const
    {
        const std::string_view folder = FolderOf(files_[from].path);
        int best = -1;
        int bestDistance = 0;
        bool tie = false;
        for (const std::string& name : names) {
            const auto found = byName_.find(name);
            if (found == byName_.end())
                continue;
            for (const int candidate : found->second) {
                if (!accept(candidate))
                    continue;
                const int distance = Distance(folder, FolderOf(files_[candidate].path));
                if (best < 0 || distance < bestDistance) {
                    best = candidate;
                    bestDistance = distance;
                    tie = false;
                } else if (distance == bestDistance) {
                    tie = true;
                }
            }
        }
        return tie ? -1 : best;
    }
    int Nearest(const std::string& name, int from) const
    {
        return Nearest(name, from, [](int) { return true; });
    }

    // The file at that place in the tree, ASCII case ignored, or -1.
    int AtPath(std::string_view path) const
    {
        const auto found = byPath_.find(Folded(path));
        return found == byPath_.end() ? -1 : found->second;
    }

private:
    const std::vector<SourceFile>& files_;
    std::unordered_map<std::string, std::vector<int>> byName_;
    std::unordered_map<std::string, int> byPath_;
};

// The file of a unit from the file from: by its file name, any case, in the
// same folder first, then the nearest.
template <class Accept>
int UnitFile(const FileIndex& index, const std::string& dottedName, int from, Accept accept)
{
    return index.Nearest({dottedName + ".pas", dottedName + ".pp", dottedName + ".p"}, from, accept);
}

}  // namespace

int FindUnitFile(const std::vector<SourceFile>& files, int from, std::string_view unit)
{
    return UnitFile(FileIndex(files), Folded(unit), from, [](int) { return true; });
}

struct CrossReference::Analysis {
    enum class Section { None, Interface, Implementation, Program };

    struct UsesEntry {
        NameKey key = 0;  // of its dotted name, part by part (Dotted)
        int file = -1;    // its unit's file
    };

    struct Module {
        bool isModule = false;  // a unit, program, library or package: not an include alone
        bool isUnit = false;
        NameKey key = 0;        // its own dotted name
        std::vector<UsesEntry> uses;  // implicit ones first
        Table all;       // unit-level declarations of every section
        Table exported;  // those of the interface
        std::unordered_map<NameKey, std::vector<int>> exportedRoutines;  // the interface's routines, overloads all
    };

    struct TypeInfo {
        Table members;
        std::unordered_map<NameKey, std::vector<int>> routines;  // its methods by name, overloads all
        std::vector<NameKey> ancestors;  // the last part of each ancestor's name
        std::vector<int> resolvedAncestors;
    };
    // The type a declaration is, or null.
    const TypeInfo* TypeOf(int declaration) const
    {
        return declaration >= 0 && typeOf[declaration] >= 0 ? &types[typeOf[declaration]] : nullptr;
    }

    struct Resolution {
        int file = -1;  // a page
        int declaration = -1;
    };

    // A declaration as one module's first pass makes it.
    struct Made {
        int file = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        DeclarationKind kind = DeclarationKind::Type;
        NameKey key = 0;
        int owner = -1;  // a Made of the same module
        bool exported = false;
        bool enumeration = false;  // owner is its enumeration type, not a class
        bool isType = false;
        NameKey signature = 0;  // a routine's parameter list
        std::vector<NameKey> ancestors;
    };

    // A token a module's second pass links.
    struct Note {
        int file = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        Resolution target;
    };

    explicit Analysis(const std::vector<SourceFile>& files) : files(files), index(files), pieces(files.size()),
                                                                  modules(files.size())
    {
    }

    const std::vector<SourceFile>& files;
    WorkPool* pool = nullptr;  // for the analysis only
    FileIndex index;
    std::vector<std::vector<Piece>> pieces;  // per file, with markers
    std::vector<std::vector<std::uint32_t>> lineStarts;
    std::vector<Module> modules;
    std::vector<Declaration> declarations;
    std::vector<int> ownerOf;  // per declaration: its owner type's declaration, or -1
    std::vector<int> moduleOf;  // per declaration: its module's file
    std::vector<NameKey> signatureOf;  // per declaration: a routine's parameter list, as a key
    std::vector<TypeInfo> types;
    std::vector<int> typeOf;  // per declaration: its index in types, or -1
    std::vector<Table> declaredIn;  // per file, by the offset of a name: its declaration
    // Per name: the units whose interfaces declare it, each with its first declaration.
    class Exporters {
    public:
        // The units (module files) in moduleFiles' order whose interfaces
        // declare a name, each with its declaration of it.
        void Build(const std::vector<Module>& modules, const std::vector<int>& moduleFiles, WorkPool& pool);
        std::span<const std::pair<int, int>> Of(NameKey key) const
        {
            const Shard& shard = shards_[ShardOf(key)];
            const int found = shard.first.Find(key);
            if (found < 0)
                return {};
            const std::size_t begin = static_cast<std::size_t>(found);
            std::size_t end = begin + 1;
            while (end < shard.keys.size() && shard.keys[end] == key)
                ++end;
            return std::span<const std::pair<int, int>>(shard.entries.data() + begin, end - begin);
        }

    private:
        static constexpr std::size_t Shards = 64;
        static std::size_t ShardOf(NameKey key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 58); }
        struct Shard {
            Table first;  // a name's first entry
            std::vector<NameKey> keys;  // in name order, as entries
            std::vector<std::pair<int, int>> entries;
        };
        std::vector<Shard> shards_;
    };
    Exporters exportedBy;

    std::string_view Text(const Piece& piece) const
    {
        return files[piece.file].text.substr(piece.offset, piece.length);
    }
    int LineOf(int file, std::uint32_t offset) const
    {
        const std::vector<std::uint32_t>& starts = lineStarts[file];
        return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
    }
    // The declaration whose name is at offset in file, or -1.
    int DeclaredAt(int file, std::uint32_t offset) const
    {
        return declaredIn.empty() ? -1 : declaredIn[static_cast<std::size_t>(file)].Find(offset);
    }

    void Cut(int file);
    void ReadHeader(int file);
    std::vector<const Piece*> Expand(int module, std::vector<int>* read) const;
    void Merge(const std::vector<int>& moduleFiles, std::vector<std::vector<Made>>& made);
    void ResolveAncestors();
    void AssignAnchors(std::vector<std::vector<Anchor>>& anchors);
};

// A file's pieces with markers, and its include directives' files.
void CrossReference::Analysis::Cut(int file)
{
    const SourceFile& source = files[file];
    std::vector<Piece>& out = pieces[file];
    out.reserve(source.tokens.size() / 2);
    for (const SourceToken& token : source.tokens) {
        const std::string_view text = source.text.substr(token.offset, token.length);
        Piece piece{file, token.offset, token.length, token.kind};
        switch (token.kind) {
        case ekWhitespace:
        case ekComment:
        case ekAssembler:
            continue;
        case ekDirective: {
            const std::string word = DirectiveWord(text);
            if (word == "if" || word == "ifdef" || word == "ifndef" || word == "ifopt" || word == "ifc") {
                piece.code = cIf;
            } else if (word == "else" || word == "elseif" || word == "elsif" || word == "elsec") {
                piece.code = cElseBranch;
            } else if (word == "endif" || word == "ifend" || word == "endc") {
                piece.code = cEndIf;
            } else if (word == "mode") {
                piece.code = cMode;
            } else if (const std::optional<std::string> name = IncludedName(text)) {
                int target = -1;
                const bool hasExtension = NameOf(*name).find('.') != std::string_view::npos;
                const std::vector<std::string> tries =
                    hasExtension ? std::vector<std::string>{*name}
                                 : std::vector<std::string>{*name + ".inc", *name, *name + ".pp", *name + ".pas"};
                for (const std::string& tried : tries) {
                    // The including file's folder first, then the nearest file of that name.
                    if (const auto place = Normalized(FolderOf(source.path), tried))
                        target = index.AtPath(*place);
                    if (target < 0 && tried.find_first_of("/\\") == std::string::npos)
                        target = index.Nearest(Folded(tried), file);
                    if (target >= 0)
                        break;
                }
                if (target < 0 || target == file)
                    continue;
                piece.code = cInclude;
                piece.name = static_cast<NameKey>(target);
            } else {
                continue;
            }
            out.push_back(piece);
            continue;
        }
        case ekSymbol:
            for (std::size_t i = 0; i < text.size();) {
                const bool pair = i + 1 < text.size() &&
                                  ((text[i] == ':' && text[i + 1] == '=') || (text[i] == '.' && text[i + 1] == '.'));
                const std::uint32_t n = pair ? 2 : 1;
                Piece symbol{file, token.offset + static_cast<std::uint32_t>(i), n, ekSymbol};
                symbol.symbol = pair ? static_cast<char>(text[i + 1] + 128) : text[i];
                out.push_back(symbol);
                i += n;
            }
            continue;
        case ekIdentifier:
        case ekReservedWord: {
            piece.name = KeyOf(text);
            const WordInfo info = InfoOf(piece.name);
            piece.code = info.code;
            piece.reserved = info.reserved;
            piece.directive = info.directive;
            break;
        }
        default:
            break;
        }
        out.push_back(piece);
    }
    std::vector<std::uint32_t>& starts = lineStarts[file];
    starts.push_back(0);
    const std::string_view text = source.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\n' || text[i] == '\r')
            starts.push_back(static_cast<std::uint32_t>(i + 1));
    }
}

void CrossReference::Analysis::ReadHeader(int file)
{
    const std::vector<Piece>& list = pieces[file];
    std::size_t i = 0;
    while (i < list.size() && list[i].kind == ekDirective)
        ++i;
    if (i >= list.size())
        return;
    const Code first = list[i].code;
    if (first != cUnit && first != cProgram && first != cLibrary && first != cPackage)
        return;
    Module& module = modules[file];
    module.isModule = true;
    module.isUnit = first == cUnit;
    // Its dotted name: "unit System.SysUtils;".
    bool any = false;
    for (++i; i < list.size(); ++i) {
        if (list[i].name != 0 && list[i].kind != ekDirective) {
            module.key = any ? Dotted(module.key, list[i].name) : list[i].name;
            any = true;
        } else if (!(list[i].kind == ekSymbol && Text(list[i]) == ".")) {
            break;
        }
    }
}

// The module's pieces with its includes read in place. Only the first
// branch of each conditional is read, so that the parser sees one
// consistent text; the others stay unlinked. read: the files read.
std::vector<const Piece*> CrossReference::Analysis::Expand(int module, std::vector<int>* read) const
{
    std::vector<const Piece*> out;
    std::vector<int> chain;
    std::vector<bool> skipping;
    int skipped = 0;  // how many of them skip
    const auto expand = [&](auto& self, int file) -> void {
        if (chain.size() >= 16 || std::find(chain.begin(), chain.end(), file) != chain.end())
            return;
        chain.push_back(file);
        if (read)
            read->push_back(file);
        for (const Piece& piece : pieces[file]) {
            if (piece.kind == ekDirective) {
                switch (piece.code) {
                case cIf:
                    skipping.push_back(false);
                    break;
                case cElseBranch:
                    if (!skipping.empty() && !skipping.back()) {
                        skipping.back() = true;
                        ++skipped;
                    }
                    break;
                case cEndIf:
                    if (!skipping.empty()) {
                        skipped -= skipping.back() ? 1 : 0;
                        skipping.pop_back();
                    }
                    break;
                case cInclude:
                    if (skipped == 0)
                        self(self, static_cast<int>(piece.name));
                    break;
                default:
                    break;
                }
                continue;
            }
            if (skipped == 0)
                out.push_back(&piece);
        }
        chain.pop_back();
    };
    expand(expand, module);
    return out;
}

namespace {

// The parser of one module's pieces, in one of two passes: the first declares
// (unit-level names, the members of types, the uses clauses), the second
// links every identifier it can resolve, knowing all declarations. It follows
// what declarations, scopes and blocks need; the rest of the text passes by.
class Walker {
public:
    using Analysis = CrossReference::Analysis;
    using Section = Analysis::Section;

    // pieces: the module's as Expand gives them, for both passes.
    // First pass: made receives the declarations.
    Walker(const Analysis& analysis, int module, const std::vector<const Piece*>& pieces,
           std::vector<Analysis::Made>& made)
        : a_(analysis), module_(module), made_(&made), pieces_(pieces)
    {
    }
    // Second pass: notes receives the links.
    Walker(const Analysis& analysis, int module, const std::vector<const Piece*>& pieces,
           std::vector<Analysis::Note>& notes)
        : a_(analysis), module_(module), notes_(&notes), pieces_(pieces)
    {
    }

    // First pass: the module's uses clauses, implicit ones first.
    std::vector<Analysis::UsesEntry> uses;

    void Run()
    {
        Header();
        while (p_ < pieces_.size())
            TopLevel();
    }

private:
    bool Linking() const { return notes_ != nullptr; }

    // --- looking at pieces

    bool Has(std::size_t i) const { return i < pieces_.size(); }
    std::string_view Text(std::size_t i) const { return Has(i) ? a_.Text(*pieces_[i]) : std::string_view(); }
    bool IsWord(std::size_t i) const { return Has(i) && pieces_[i]->code != cNone; }
    bool Is(std::size_t i, Code code) const { return Has(i) && pieces_[i]->code == code; }
    bool Sym(std::size_t i, char symbol) const { return Has(i) && pieces_[i]->symbol == symbol; }
    bool Assign(std::size_t i) const { return Sym(i, static_cast<char>('=' + 128)); }
    // A word that can be a name: not one of those reserved everywhere.
    bool IsName(std::size_t i) const { return IsWord(i) && !pieces_[i]->reserved; }
    bool IsRoutineStart(std::size_t i) const
    {
        return Has(i) && (IsRoutineCode(pieces_[i]->code) || (pieces_[i]->code == cClass && Has(i + 1) &&
                                                             IsRoutineCode(pieces_[i + 1]->code)));
    }
    bool IsSectionWord(std::size_t i) const
    {
        if (!Has(i))
            return false;
        switch (pieces_[i]->code) {
        case cType: case cVar: case cConst: case cResourcestring: case cThreadvar: case cLabel: case cBegin:
        case cImplementation: case cInitialization: case cFinalization: case cUses: case cAsm: case cProcedure:
        case cFunction: case cConstructor: case cDestructor: case cOperator:
            return true;
        default:
            return Has(i) && EqualsExports(i);
        }
    }
    bool EqualsExports(std::size_t i) const { return Has(i) && pieces_[i]->reserved && pieces_[i]->name == ExportsKey(); }
    static NameKey ExportsKey()
    {
        static const NameKey key = KeyOf("exports");
        return key;
    }

    // --- declaring, scopes, linking

    // The name at i declared as kind (owner: a type's declaration, -1 at unit level).
    void Declare(std::size_t i, DeclarationKind kind, int owner, bool enumeration = false)
    {
        if (!Has(i))
            return;
        const Piece& piece = *pieces_[i];
        if (Linking()) {
            lastDeclared_ = a_.DeclaredAt(piece.file, piece.offset);
            return;
        }
        Analysis::Made made;
        made.file = piece.file;
        made.offset = piece.offset;
        made.length = piece.length;
        made.kind = kind;
        made.key = piece.name;
        made.owner = owner;
        made.enumeration = enumeration;
        made.exported = section_ == Section::Interface;
        if (made.exported && owner < 0)
            exportedNames_.insert(made.key);
        lastDeclared_ = static_cast<int>(made_->size());
        made_->push_back(std::move(made));
    }

    void MarkType(int declared, std::vector<NameKey> ancestors = {})
    {
        if (!Linking() && declared >= 0) {
            (*made_)[declared].isType = true;
            (*made_)[declared].ancestors = std::move(ancestors);
        }
    }

    void Local(std::size_t i)
    {
        if (IsWord(i) && !scopes_.empty())
            scopes_.back().push_back(pieces_[i]->name);
    }

    bool IsLocal(NameKey key) const
    {
        for (const auto& scope : scopes_)
            if (std::find(scope.begin(), scope.end(), key) != scope.end())
                return true;
        return false;
    }

    void LinkTo(std::size_t i, Analysis::Resolution target)
    {
        const Piece& piece = *pieces_[i];
        if (piece.kind == ekIdentifier)
            notes_->push_back({piece.file, piece.offset, piece.length, target});
    }

    static int First(const Table& table, NameKey key) { return table.Find(key); }

    // A member of the type or of one of its ancestors in the tree.
    int Member(int type, NameKey key, int depth = 0) const
    {
        if (type < 0 || depth > 32)
            return -1;
        const Analysis::TypeInfo* info = a_.TypeOf(type);
        if (!info)
            return -1;
        if (const int found = info->members.Find(key); found >= 0)
            return found;
        for (const int ancestor : info->resolvedAncestors)
            if (const int found = Member(ancestor, key, depth + 1); found >= 0)
                return found;
        return -1;
    }

    bool OwnsMember(NameKey key) const
    {
        for (const int type : owners_)
            if (Member(type, key) >= 0)
                return true;
        return false;
    }

    // What an unqualified identifier names here, or nothing.
    std::optional<Analysis::Resolution> ResolveName(NameKey key) const
    {
        if (IsLocal(key) || withDepth_ > 0)
            return std::nullopt;
        for (auto type = owners_.rbegin(); type != owners_.rend(); ++type)
            if (const int member = Member(*type, key); member >= 0)
                return Analysis::Resolution{-1, member};
        const Analysis::Module& module = a_.modules[module_];
        if (const int own = First(module.all, key); own >= 0)
            return Analysis::Resolution{-1, own};
        const std::span<const std::pair<int, int>> candidates = a_.exportedBy.Of(key);
        if (candidates.empty())
            return std::nullopt;
        // The last unit listed wins.
        int best = -1;
        std::ptrdiff_t bestPlace = -1;
        for (const auto& [unit, declaration] : candidates) {
            for (std::ptrdiff_t place = static_cast<std::ptrdiff_t>(module.uses.size()) - 1; place > bestPlace; --place) {
                if (module.uses[static_cast<std::size_t>(place)].file == unit) {
                    best = declaration;
                    bestPlace = place;
                    break;
                }
            }
        }
        if (best < 0)
            return std::nullopt;
        return Analysis::Resolution{-1, best};
    }

    // A unit named at i (dotted, perhaps): a uses unit or this unit itself;
    // its file and the index of its last piece.
    std::optional<std::pair<int, std::size_t>> UnitAt(std::size_t i) const
    {
        const Analysis::Module& module = a_.modules[module_];
        NameKey name = 0;
        std::optional<std::pair<int, std::size_t>> best;
        for (std::size_t j = i; IsWord(j); j += 2) {
            name = j == i ? pieces_[j]->name : Dotted(name, pieces_[j]->name);
            if (module.isUnit && name == module.key)
                best = std::make_pair(module_, j);
            for (const Analysis::UsesEntry& use : module.uses)
                if (use.key == name && use.file >= 0)
                    best = std::make_pair(use.file, j);
            if (!Sym(j + 1, '.'))
                break;
        }
        return best;
    }

    // An identifier used here: linked when it resolves. Follows what a name
    // before a "." leads into: a unit's interface, a type's members.
    void Reference(std::size_t i)
    {
        if (!Linking() || !IsWord(i) || i < handled_)
            return;
        const bool qualified = i >= 2 && Sym(i - 1, '.') && qualifierAt_ == i - 2;
        const Qualifier qualifier = qualified ? qualifier_ : Qualifier{};
        qualifierAt_ = std::string::npos;
        const NameKey key = pieces_[i]->name;
        if (!qualified && i >= 1 && Sym(i - 1, '.'))
            return;  // a member of something unknown
        if (!qualified && Sym(i + 1, '.') && !IsLocal(key) && withDepth_ == 0 && !OwnsMember(key)) {
            if (const auto unit = UnitAt(i); unit && Sym(unit->second + 1, '.')) {
                for (std::size_t j = i; j <= unit->second; j += 2)
                    LinkTo(j, {unit->first, -1});
                handled_ = unit->second + 1;
                qualifier_ = Qualifier{unit->first, -1};
                qualifierAt_ = unit->second;
                return;
            }
        }
        std::optional<Analysis::Resolution> target;
        if (qualifier.unit >= 0) {
            const Analysis::Module& unit = a_.modules[qualifier.unit];
            if (const int found = First(qualifier.unit == module_ ? unit.all : unit.exported, key); found >= 0)
                target = Analysis::Resolution{-1, found};
        } else if (qualifier.type >= 0) {
            if (const int found = Member(qualifier.type, key); found >= 0)
                target = Analysis::Resolution{-1, found};
        } else if (!qualified) {
            target = ResolveName(key);
        }
        if (!target)
            return;
        LinkTo(i, *target);
        if (a_.TypeOf(target->declaration)) {
            qualifier_ = Qualifier{-1, target->declaration};
            qualifierAt_ = i;
        }
    }

    // Passes the piece at p_, linking it when it is an identifier.
    void Step()
    {
        if (IsName(p_))
            Reference(p_);
        ++p_;
    }

    void SkipTo(char symbol)
    {
        while (Has(p_) && !Sym(p_, symbol))
            ++p_;
    }

    // --- the grammar, as far as declarations and scopes need it

    void Header()
    {
        if (!Is(p_, cUnit) && !Is(p_, cProgram) && !Is(p_, cLibrary) && !Is(p_, cPackage))
            return;
        section_ = Is(p_, cUnit) ? Section::None : Section::Program;
        SkipTo(';');
        ++p_;
        if (!Linking())
            ImplicitUses();
    }

    // System is used by every unit but itself; objpas under the objfpc and
    // delphi modes.
    void ImplicitUses()
    {
        const auto add = [&](std::string_view name) {
            const NameKey key = KeyOf(name);
            if (a_.modules[module_].key == key)
                return;
            const int file = UnitFile(a_.index, std::string(name), module_,
                                      [&](int candidate) { return a_.modules[candidate].isUnit; });
            if (file >= 0 && file != module_)
                uses.push_back({key, file});
        };
        add("system");
        for (const Piece& piece : a_.pieces[module_]) {
            if (piece.kind == ekDirective && piece.code == cMode) {
                const std::string text = Folded(a_.Text(piece));
                if (text.find("objfpc") != std::string::npos || text.find("delphi") != std::string::npos)
                    add("objpas");
                break;
            }
        }
    }

    void TopLevel()
    {
        switch (Has(p_) ? pieces_[p_]->code : cNone) {
        case cInterface:
            section_ = Section::Interface;
            ++p_;
            return;
        case cImplementation:
            section_ = Section::Implementation;
            ++p_;
            return;
        case cUses:
        case cContains:
        case cRequires:
            Uses();
            return;
        case cType:
            ++p_;
            TypeSection(-1);
            return;
        case cConst:
            ++p_;
            ConstSection(-1, DeclarationKind::Constant);
            return;
        case cResourcestring:
            ++p_;
            ConstSection(-1, DeclarationKind::ResourceString);
            return;
        case cVar:
        case cThreadvar:
            ++p_;
            VarSection();
            return;
        case cLabel:
            SkipTo(';');
            ++p_;
            return;
        case cGeneric:
            ++p_;
            return;
        case cBegin:
        case cAsm:
            Block();
            return;
        case cInitialization:
        case cFinalization:
            ++p_;
            Statements(0);
            return;
        case cEnd:
            if (Sym(p_ + 1, '.')) {
                p_ = pieces_.size();
                return;
            }
            break;
        default:
            if (IsRoutineStart(p_)) {
                Routine(false);
                return;
            }
            break;
        }
        Step();
    }

    void Uses()
    {
        ++p_;
        while (Has(p_) && !Sym(p_, ';')) {
            if (!IsWord(p_)) {
                ++p_;
                continue;
            }
            const std::size_t first = p_;
            NameKey key = pieces_[p_]->name;
            std::string name = Folded(Text(p_));
            std::size_t last = p_;
            while (Sym(last + 1, '.') && IsWord(last + 2)) {
                last += 2;
                key = Dotted(key, pieces_[last]->name);
                name += '.';
                name += Folded(Text(last));
            }
            p_ = last + 1;
            int file = -1;
            if (Is(p_, cIn) && Has(p_ + 1) && pieces_[p_ + 1]->kind == ekString) {
                std::string_view path = Text(p_ + 1);
                if (path.size() >= 2)
                    path = path.substr(1, path.size() - 2);
                if (const auto place = Normalized(FolderOf(a_.files[pieces_[first]->file].path), path))
                    file = a_.index.AtPath(*place);
                p_ += 2;
            }
            if (file < 0)
                file = UnitFile(a_.index, name, pieces_[first]->file,
                                [&](int candidate) { return a_.modules[candidate].isUnit; });
            if (file == module_)
                file = -1;
            if (!Linking())
                uses.push_back({key, file});
            else if (file >= 0)
                for (std::size_t j = first; j <= last; j += 2)
                    LinkTo(j, {file, -1});
        }
        ++p_;
    }

    // Names up to ":" or "=", separated by commas.
    std::vector<std::size_t> NameList()
    {
        std::vector<std::size_t> names;
        while (IsName(p_)) {
            names.push_back(p_++);
            if (!Sym(p_, ','))
                break;
            ++p_;
        }
        return names;
    }

    // Passes what starts at p_ up to the ";" that ends it, at bracket depth 0,
    // linking on the way (or up to "=" with stopAtEquals). Records and objects
    // inside (an array of record...) are read as anonymous bodies.
    void Through(bool stopAtEquals = false)
    {
        int depth = 0;
        while (Has(p_)) {
            if (depth == 0 && (Sym(p_, ';') || (stopAtEquals && Sym(p_, '='))))
                return;
            if (Sym(p_, '(') || Sym(p_, '['))
                ++depth;
            else if (Sym(p_, ')') || Sym(p_, ']'))
                depth = std::max(0, depth - 1);
            if (depth == 0 && (Is(p_, cRecord) || Is(p_, cObject))) {
                ++p_;
                Body(-1);
                continue;
            }
            const bool typeStarts = p_ > 0 && (Sym(p_ - 1, ':') || Sym(p_ - 1, '=') || Is(p_ - 1, cOf));
            if (depth == 0 && typeStarts && (Is(p_, cProcedure) || Is(p_, cFunction))) {
                ProceduralType();
                continue;
            }
            if (depth == 0 && (Is(p_, cEnd) || IsSectionWord(p_)))
                return;
            Step();
        }
    }

    // "procedure(Sender: TObject) of object" as a type: its parameters name nothing outside.
    void ProceduralType()
    {
        ++p_;
        scopes_.emplace_back();
        Parameters();
        scopes_.pop_back();
        if (Sym(p_, ':')) {
            ++p_;
            if (IsName(p_))
                Step();
        }
        if (Is(p_, cOf) && Is(p_ + 1, cObject))
            p_ += 2;
    }

    // The directives after a heading (or a variable, a type) at the ";" at
    // p_, each up to its own ";". Leaves p_ at the last ";".
    void SkipDirectives()
    {
        while (Sym(p_, ';')) {
            const std::size_t next = p_ + 1;
            if (Sym(next, '[')) {  // Free Pascal's bracketed directives
                p_ = next;
                SkipTo(']');
                ++p_;
                continue;
            }
            if (!Has(next) || !pieces_[next]->directive)
                return;
            // In a class body "public" starts a member section.
            if (!owners_.empty() && IsVisibilityCode(pieces_[next]->code))
                return;
            // "name := 1" is a statement, "x = 1" a constant: no directive.
            if (Sym(next + 1, '=') || Assign(next + 1) || Sym(next + 1, ':') || Sym(next + 1, ','))
                return;
            p_ = next;
            while (Has(p_) && !Sym(p_, ';')) {
                if (Is(p_, cForward) || Is(p_, cExternal))
                    noBody_ = true;
                ++p_;
            }
        }
    }

    void TypeSection(int owner)
    {
        while (Has(p_)) {
            if (Is(p_, cGeneric) && IsName(p_ + 1))
                ++p_;
            if (!(IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))))
                return;
            const std::size_t name = p_++;
            scopes_.emplace_back();
            if (Sym(p_, '<')) {
                for (++p_; Has(p_) && !Sym(p_, '>'); ++p_)
                    if (IsName(p_) && (Sym(p_ + 1, ',') || Sym(p_ + 1, '>') || Sym(p_ + 1, ':') || Sym(p_ + 1, ';')))
                        Local(p_);
                ++p_;
            }
            if (!Sym(p_, '=')) {
                scopes_.pop_back();
                return;
            }
            ++p_;
            TypeDefinition(name, owner);
            scopes_.pop_back();
            if (Sym(p_, ';'))
                SkipDirectives();
            if (Sym(p_, ';'))
                ++p_;
        }
    }

    // The ancestors in parentheses after class, object or interface: the
    // last part of each name.
    std::vector<NameKey> Ancestors()
    {
        std::vector<NameKey> names;
        if (!Sym(p_, '('))
            return names;
        ++p_;
        NameKey last = 0;  // no name has the key 0 but by a chance not worth a branch
        while (Has(p_) && !Sym(p_, ')')) {
            if (IsWord(p_)) {
                last = pieces_[p_]->name;
                Reference(p_);
            } else if (Sym(p_, ',') && last != 0) {
                names.push_back(last);
                last = 0;
            }
            ++p_;
        }
        if (last != 0)
            names.push_back(last);
        ++p_;
        return names;
    }

    void TypeDefinition(std::size_t name, int owner)
    {
        if (Is(p_, cType))
            ++p_;
        if (Is(p_, cPacked) || Is(p_, cBitpacked))
            ++p_;
        if (Is(p_, cClass) || Is(p_, cObject) || Is(p_, cInterface) || Is(p_, cDispinterface)) {
            const Code code = pieces_[p_]->code;
            ++p_;
            if (Sym(p_, ';'))
                return;  // a forward declaration: the full one comes later
            if (code == cClass && Is(p_, cOf)) {
                Declare(name, DeclarationKind::Type, owner);
                Through();
                return;
            }
            while (Is(p_, cSealed) || Is(p_, cAbstract))
                ++p_;
            // A class of another runtime: external 'java.awt' name 'Frame'.
            if (Is(p_, cExternal)) {
                ++p_;
                if (Has(p_) && pieces_[p_]->kind == ekString)
                    ++p_;
                if (IsWord(p_) && Folded(Text(p_)) == "name") {
                    ++p_;
                    if (Has(p_) && pieces_[p_]->kind == ekString)
                        ++p_;
                }
            }
            std::vector<NameKey> ancestors;
            if (Is(p_, cHelper)) {
                ++p_;
                ancestors = Ancestors();
                if (Is(p_, cFor)) {
                    ++p_;
                    Step();
                }
            } else {
                ancestors = Ancestors();
            }
            const DeclarationKind kind = code == cClass    ? DeclarationKind::Class
                                         : code == cObject ? DeclarationKind::Object
                                                           : DeclarationKind::Interface;
            Declare(name, kind, owner);
            const int type = lastDeclared_;
            MarkType(type, std::move(ancestors));
            if (Sym(p_, ';'))
                return;  // "class(TParent);": no body of its own
            if (Sym(p_, '[')) {  // an interface's GUID
                SkipTo(']');
                ++p_;
            }
            Body(type);
            return;
        }
        if (Is(p_, cRecord)) {
            ++p_;
            Declare(name, DeclarationKind::Record, owner);
            const int type = lastDeclared_;
            MarkType(type);
            Body(type);
            return;
        }
        if (Sym(p_, '(')) {
            Declare(name, DeclarationKind::Enumeration, owner);
            const int type = lastDeclared_;
            MarkType(type);
            for (++p_; Has(p_) && !Sym(p_, ')');) {
                if (!IsName(p_)) {
                    ++p_;
                    continue;
                }
                // At the level of the type itself, and reached through it too: TColor.clRed.
                Declare(p_, DeclarationKind::EnumerationValue, type >= 0 && !Linking() ? type : owner, true);
                ++p_;
                int depth = 0;
                while (Has(p_) && !(depth == 0 && (Sym(p_, ',') || Sym(p_, ')')))) {
                    if (Sym(p_, '('))
                        ++depth;
                    else if (Sym(p_, ')'))
                        --depth;
                    Step();
                }
            }
            ++p_;
            return;
        }
        if (Is(p_, cProcedure) || Is(p_, cFunction) || Is(p_, cReference)) {
            Declare(name, DeclarationKind::Type, owner);
            if (Is(p_, cReference))
                p_ += 2;
            ++p_;
            scopes_.emplace_back();
            Parameters();
            if (Sym(p_, ':')) {
                ++p_;
                Through();
            }
            scopes_.pop_back();
            Through();
            return;
        }
        Declare(name, DeclarationKind::Type, owner);
        Through();
    }

    // A class, record, object or interface body, from after its heading
    // through its "end". owner: the type's declaration (-1: anonymous).
    void Body(int owner)
    {
        owners_.push_back(owner);
        enum class Part { Fields, Constants, Types };
        Part part = Part::Fields;
        while (Has(p_) && !Is(p_, cEnd)) {
            const Code code = pieces_[p_]->code;
            if (IsVisibilityCode(code) && !Sym(p_ + 1, ':') && !Sym(p_ + 1, ',')) {
                ++p_;
                part = Part::Fields;
            } else if (code == cClass && !IsRoutineStart(p_)) {
                ++p_;  // class var, class property
            } else if (code == cVar || code == cThreadvar) {
                ++p_;
                part = Part::Fields;
            } else if (code == cConst) {
                ++p_;
                part = Part::Constants;
            } else if (code == cType) {
                ++p_;
                part = Part::Types;
            } else if (IsRoutineStart(p_)) {
                MemberRoutine(owner);
            } else if (code == cProperty) {
                Property(owner);
            } else if (code == cCase) {
                VariantPart(owner);
            } else if (Sym(p_, '[')) {  // attributes
                while (Has(p_) && !Sym(p_, ']'))
                    Step();
                ++p_;
            } else if (part == Part::Types && IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))) {
                TypeSection(owner);
            } else if (part == Part::Constants && IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, ':'))) {
                ConstSection(owner, DeclarationKind::Constant);
            } else if (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
                Fields(owner);
            } else if (IsSectionWord(p_)) {
                break;  // lost: the body ended without its "end"
            } else {
                Step();
            }
        }
        if (Is(p_, cEnd))
            ++p_;
        owners_.pop_back();
    }

    // The rest of a field or variable: ": Type", its directives, the ";".
    void TypeAndEnd()
    {
        if (Sym(p_, ':')) {
            ++p_;
            Through();
        }
        if (Sym(p_, ';'))
            SkipDirectives();
        if (Sym(p_, ';'))
            ++p_;
    }

    void Fields(int owner)
    {
        for (const std::size_t field : NameList())
            if (owner >= 0)
                Declare(field, DeclarationKind::Field, owner);
        TypeAndEnd();
    }

    // A record's variant part: "case Tag: Integer of 1: (A: Byte); 2: (B: Word);".
    void VariantPart(int owner)
    {
        ++p_;
        if (IsName(p_) && Sym(p_ + 1, ':')) {
            if (owner >= 0)
                Declare(p_, DeclarationKind::Field, owner);
            p_ += 2;
        }
        while (Has(p_) && !Is(p_, cOf) && !Is(p_, cEnd))
            Step();
        if (Is(p_, cOf))
            ++p_;
        while (Has(p_) && !Is(p_, cEnd)) {
            if (!Sym(p_, '(')) {
                Step();
                continue;
            }
            ++p_;
            while (Has(p_) && !Sym(p_, ')') && !Is(p_, cEnd)) {
                if (Is(p_, cCase))
                    VariantPart(owner);
                else if (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ',')))
                    FieldsInParentheses(owner);
                else
                    Step();
            }
            if (Sym(p_, ')'))
                ++p_;
        }
    }

    void FieldsInParentheses(int owner)
    {
        for (const std::size_t field : NameList())
            if (owner >= 0)
                Declare(field, DeclarationKind::Field, owner);
        if (Sym(p_, ':'))
            ++p_;
        int depth = 0;
        while (Has(p_) && !(depth == 0 && (Sym(p_, ';') || Sym(p_, ')')))) {
            if (Sym(p_, '('))
                ++depth;
            else if (Sym(p_, ')'))
                --depth;
            if (Is(p_, cRecord)) {
                ++p_;
                Body(-1);
                continue;
            }
            Step();
        }
        if (Sym(p_, ';'))
            ++p_;
    }

    void Property(int owner)
    {
        ++p_;
        if (IsName(p_) && owner >= 0)
            Declare(p_, DeclarationKind::Property, owner);
        ++p_;
        if (Sym(p_, '[')) {
            scopes_.emplace_back();
            for (++p_; Has(p_) && !Sym(p_, ']');) {
                if (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
                    for (const std::size_t name : NameList())
                        Local(name);
                    continue;
                }
                Step();
            }
            ++p_;
            scopes_.pop_back();
        }
        // The specifiers: their words are no names, what follows them may be.
        static const std::unordered_set<NameKey> specifiers = [] {
            std::unordered_set<NameKey> keys;
            for (const char* word : {"read", "write", "stored", "default", "nodefault", "index", "implements",
                                     "readonly", "writeonly", "dispid", "add", "remove"})
                keys.insert(KeyOf(word));
            return keys;
        }();
        int depth = 0;
        while (Has(p_) && !(depth == 0 && Sym(p_, ';')) && !Is(p_, cEnd)) {
            if (Sym(p_, '(') || Sym(p_, '['))
                ++depth;
            else if (Sym(p_, ')') || Sym(p_, ']'))
                --depth;
            if (IsWord(p_) && specifiers.contains(pieces_[p_]->name) && !Sym(p_ - 1, '.')) {
                ++p_;
                continue;
            }
            Step();
        }
        if (Sym(p_, ';') && Is(p_ + 1, cDefault) && Sym(p_ + 2, ';'))
            p_ += 2;
        if (Sym(p_, ';'))
            SkipDirectives();
        if (Sym(p_, ';'))
            ++p_;
    }

    // A routine's parameter list: its names local to the current scope. Gives
    // a key of its text, which tells overloads apart (0: no list).
    NameKey Parameters()
    {
        if (!Sym(p_, '('))
            return 0;
        const std::size_t open = p_;
        ++p_;
        int depth = 0;
        bool names = true;  // at the start of a group: modifiers, then names
        while (Has(p_)) {
            if (depth == 0 && Sym(p_, ')'))
                break;
            if (Sym(p_, '(') || Sym(p_, '['))
                ++depth;
            else if (Sym(p_, ')') || Sym(p_, ']'))
                --depth;
            if (depth == 0 && Sym(p_, ';')) {
                names = true;
                ++p_;
                continue;
            }
            if (names && (Is(p_, cConst) || Is(p_, cVar) || Is(p_, cOut) || Is(p_, cConstref))) {
                ++p_;
                continue;
            }
            if (names && IsName(p_)) {
                for (const std::size_t name : NameList())
                    Local(name);
                names = false;
                continue;
            }
            names = false;
            Step();
        }
        NameKey signature = 0x5bd1e995;
        for (std::size_t i = open + 1; i < p_ && i < pieces_.size(); ++i) {
            const Piece& piece = *pieces_[i];
            signature = Dotted(signature, piece.name != 0 ? piece.name
                                          : piece.symbol != 0 ? static_cast<NameKey>(static_cast<unsigned char>(piece.symbol))
                                                              : KeyOf(a_.Text(piece)));
        }
        ++p_;
        return signature;
    }

    static DeclarationKind RoutineKind(Code code)
    {
        switch (code) {
        case cFunction: return DeclarationKind::Function;
        case cConstructor: return DeclarationKind::Constructor;
        case cDestructor: return DeclarationKind::Destructor;
        case cOperator: return DeclarationKind::Operator;
        default: return DeclarationKind::Procedure;
        }
    }

    void MemberRoutine(int owner)
    {
        if (Is(p_, cClass))
            ++p_;
        const DeclarationKind kind = RoutineKind(pieces_[p_]->code);
        ++p_;
        int declared = -1;
        if (IsName(p_)) {
            // A method resolution clause: "procedure IFoo.Bar = Baz;".
            if (Sym(p_ + 1, '.')) {
                SkipTo(';');
                ++p_;
                return;
            }
            if (owner >= 0) {
                Declare(p_, kind, owner);
                declared = lastDeclared_;
            }
            ++p_;
        }
        scopes_.emplace_back();
        if (Sym(p_, '<')) {
            while (Has(p_) && !Sym(p_, '>'))
                Local(p_++);
            ++p_;
        }
        const NameKey signature = Parameters();
        if (!Linking() && declared >= 0)
            (*made_)[declared].signature = signature;
        if (Sym(p_, ':')) {
            ++p_;
            Through();
        }
        scopes_.pop_back();
        Through();
        if (Sym(p_, ';'))
            SkipDirectives();
        noBody_ = false;
        if (Sym(p_, ';'))
            ++p_;
    }

    void ConstSection(int owner, DeclarationKind kind)
    {
        while (IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, ':'))) {
            if (inRoutine_ > 0)
                Local(p_);
            else
                Declare(p_, kind, owner);
            ++p_;
            if (Sym(p_, ':')) {
                ++p_;
                Through(true);
            }
            if (Sym(p_, '=')) {
                ++p_;
                Through();
            }
            if (Sym(p_, ';'))
                SkipDirectives();
            if (Sym(p_, ';'))
                ++p_;
        }
    }

    void VarSection()
    {
        while (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
            for (const std::size_t name : NameList()) {
                if (inRoutine_ > 0)
                    Local(name);
                else
                    Declare(name, DeclarationKind::Variable, -1);
            }
            TypeAndEnd();
        }
    }

    void Routine(bool nested)
    {
        if (Is(p_, cClass))
            ++p_;
        const Code code = pieces_[p_]->code;
        const DeclarationKind kind = RoutineKind(code);
        ++p_;
        // The name's parts: Bar, or TFoo.Bar, or TOuter.TInner.Bar.
        std::vector<std::size_t> parts;
        if (code == cOperator) {
            while (Has(p_) && !Sym(p_, '(') && !Sym(p_, ';'))
                ++p_;
        } else {
            while (IsWord(p_)) {
                parts.push_back(p_++);
                if (Sym(p_, '<')) {  // generic parameters of a method's type
                    SkipTo('>');
                    ++p_;
                }
                if (!Sym(p_, '.') || !IsWord(p_ + 1))
                    break;
                ++p_;
            }
        }
        scopes_.emplace_back();
        if (Sym(p_, '<')) {
            while (Has(p_) && !Sym(p_, '>'))
                Local(p_++);
            ++p_;
        }
        const NameKey signature = Parameters();
        if (IsName(p_) && Sym(p_ + 1, ':'))  // Free Pascal's named result: operator + (a, b: T) r: T
            Local(p_++);
        if (Sym(p_, ':')) {
            ++p_;
            Through();
        }
        Through();
        noBody_ = false;
        if (Sym(p_, ';'))
            SkipDirectives();

        int methodOf = -1;
        if (parts.size() == 1) {
            const Analysis::Module& module = a_.modules[module_];
            const Piece& piece = *pieces_[parts[0]];
            const bool declaredHere = a_.DeclaredAt(piece.file, piece.offset) >= 0;
            if (nested) {
                // A name of the routine around it.
                if (scopes_.size() >= 2)
                    scopes_[scopes_.size() - 2].push_back(piece.name);
            } else if (section_ == Section::Implementation && Linking() && !declaredHere) {
                // The body of a routine the interface declared: the overload of that parameter list.
                const auto routines = module.exportedRoutines.find(piece.name);
                if (routines != module.exportedRoutines.end())
                    if (const int declared = Overload(routines->second, signature); declared >= 0)
                        LinkTo(parts[0], {-1, declared});
            } else if (section_ != Section::Implementation || Linking() || !ExportedHere(piece.name)) {
                Declare(parts[0], kind, -1);
                if (!Linking() && lastDeclared_ >= 0)
                    (*made_)[lastDeclared_].signature = signature;
            }
        } else if (parts.size() >= 2 && Linking()) {
            // A method's body: its type's name, then the member.
            Reference(parts[0]);
            int type = -1;
            if (const auto found = ResolveName(pieces_[parts[0]]->name); found && a_.TypeOf(found->declaration))
                type = found->declaration;
            for (std::size_t k = 1; k < parts.size() && type >= 0; ++k) {
                if (k + 1 < parts.size()) {
                    const int member = Member(type, pieces_[parts[k]]->name);
                    if (member >= 0)
                        LinkTo(parts[k], {-1, member});
                    type = a_.TypeOf(member) ? member : -1;
                    continue;
                }
                const Analysis::TypeInfo* info = a_.TypeOf(type);
                const auto routines = info->routines.find(pieces_[parts[k]]->name);
                if (routines != info->routines.end())
                    if (const int declared = Overload(routines->second, signature); declared >= 0)
                        LinkTo(parts[k], {-1, declared});
            }
            methodOf = type;
        }
        const bool body = !noBody_ && section_ != Section::Interface && section_ != Section::None;
        noBody_ = false;
        if (Sym(p_, ';'))
            ++p_;
        if (body) {
            if (methodOf >= 0)
                owners_.push_back(methodOf);
            ++inRoutine_;
            RoutineBody();
            --inRoutine_;
            if (methodOf >= 0)
                owners_.pop_back();
        }
        scopes_.pop_back();
    }

    // First pass: whether the interface has declared this name already.
    bool ExportedHere(NameKey key) const { return exportedNames_.contains(key); }

    // Of a name's routines, the one a body with this parameter list belongs
    // to: the only one, or the overload of the same list; -1 when unsure.
    int Overload(const std::vector<int>& routines, NameKey signature) const
    {
        if (routines.size() == 1)
            return routines.front();
        int found = -1;
        for (const int routine : routines) {
            if (a_.signatureOf[routine] != signature)
                continue;
            if (found >= 0)
                return -1;
            found = routine;
        }
        return found;
    }

    // Local declarations, then the block.
    void RoutineBody()
    {
        while (Has(p_)) {
            switch (pieces_[p_]->code) {
            case cVar:
            case cThreadvar:
                ++p_;
                VarSection();
                continue;
            case cConst:
            case cResourcestring:
                ++p_;
                ConstSection(-1, DeclarationKind::Constant);
                continue;
            case cType:
                ++p_;
                LocalTypes();
                continue;
            case cLabel:
                for (++p_; Has(p_) && !Sym(p_, ';'); ++p_)
                    Local(p_);
                ++p_;
                continue;
            case cBegin:
            case cAsm:
                Block();
                if (Sym(p_, ';'))
                    ++p_;
                return;
            default:
                if (IsRoutineStart(p_)) {
                    Routine(true);
                    continue;
                }
                return;  // no body after all
            }
        }
    }

    // A routine's own types: their names are local, their bodies no members.
    void LocalTypes()
    {
        while (IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))) {
            Local(p_);
            SkipTo('=');
            ++p_;
            if (Is(p_, cPacked))
                ++p_;
            if (Is(p_, cClass) || Is(p_, cRecord) || Is(p_, cObject)) {
                ++p_;
                if (!Sym(p_, ';')) {
                    Ancestors();
                    Body(-1);
                }
            } else if (Sym(p_, '(')) {
                for (; Has(p_) && !Sym(p_, ')'); ++p_)
                    Local(p_);
                ++p_;
            }
            Through();
            if (Sym(p_, ';'))
                ++p_;
        }
    }

    // A block from its "begin" or "asm" through its "end".
    void Block()
    {
        ++p_;
        Statements(1);
    }

    // Statements up to the "end" that closes depth blocks; with depth 0,
    // those of an initialization section, up to the next section or "end.".
    void Statements(int depth)
    {
        struct With {
            int depth;
            bool block;  // its statement is a begin...end block
        };
        std::vector<With> withs;
        const auto endWiths = [&] {
            while (!withs.empty() && ((withs.back().block && depth < withs.back().depth) ||
                                      (!withs.back().block && depth <= withs.back().depth))) {
                withs.pop_back();
                --withDepth_;
            }
        };
        const auto leave = [&] {
            withDepth_ -= static_cast<int>(withs.size());
            withs.clear();
        };
        int pendingWiths = 0;
        while (Has(p_)) {
            const Code code = pieces_[p_]->code;
            if (depth == 0 && (code == cFinalization || code == cInitialization || (code == cEnd && Sym(p_ + 1, '.'))))
                return leave();
            switch (code) {
            case cEnd:
                ++p_;
                --depth;
                endWiths();
                if (depth <= 0)
                    return leave();
                continue;
            case cBegin:
            case cCase:
            case cTry:
            case cAsm:
                ++depth;
                ++p_;
                continue;
            case cRecord:
                ++depth;
                ++p_;
                continue;
            case cElse:
            case cUntil:
            case cExcept:
            case cFinally:
                endWiths();
                ++p_;
                continue;
            case cWith:
                ++pendingWiths;
                ++p_;
                continue;
            case cDo:
                ++p_;
                if (pendingWiths > 0) {
                    --pendingWiths;
                    const bool block = Is(p_, cBegin);
                    withs.push_back({block ? depth + 1 : depth, block});
                    ++withDepth_;
                }
                continue;
            case cOn:
                if (IsName(p_ + 1) && Sym(p_ + 2, ':')) {
                    Local(p_ + 1);
                    p_ += 3;
                    continue;
                }
                break;
            case cVar:  // inline variables
                if (IsName(p_ + 1)) {
                    ++p_;
                    for (const std::size_t name : NameList())
                        Local(name);
                    continue;
                }
                break;
            case cInherited:
                ++p_;
                if (IsName(p_))
                    ++p_;  // a member of an ancestor, not always known
                continue;
            case cGoto:
                p_ += 2;
                continue;
            case cProcedure:
            case cFunction:  // an anonymous routine: its parameters shadow from here on
                ++p_;
                Parameters();
                continue;
            default:
                break;
            }
            if (Sym(p_, ';')) {
                endWiths();
                ++p_;
                continue;
            }
            if (IsName(p_) && Sym(p_ + 1, ':') && IsLocal(pieces_[p_]->name)) {
                p_ += 2;  // a label
                continue;
            }
            Step();
        }
        leave();
    }

    const Analysis& a_;
    const int module_;
    std::vector<Analysis::Made>* made_ = nullptr;
    std::vector<Analysis::Note>* notes_ = nullptr;
    const std::vector<const Piece*>& pieces_;
    std::size_t p_ = 0;
    Section section_ = Section::Program;
    std::vector<std::vector<NameKey>> scopes_;
    std::vector<int> owners_;  // the types whose members are in scope, innermost last
    int withDepth_ = 0;
    int inRoutine_ = 0;
    bool noBody_ = false;
    int lastDeclared_ = -1;

    struct Qualifier {
        int unit = -1;
        int type = -1;
    };
    Qualifier qualifier_;
    std::size_t qualifierAt_ = std::string::npos;
    std::size_t handled_ = 0;
    std::unordered_set<NameKey> exportedNames_;  // first pass: the interface's unit-level names
};

}  // namespace

// Takes a module's first-pass declarations into the tree's: a name an
// include file declares for several units is one declaration, which each of
// them sees.
void CrossReference::Analysis::Merge(const std::vector<int>& moduleFiles, std::vector<std::vector<Made>>& made)
{
    // The numbers, in module order: a declaration is numbered where it is
    // first made.
    struct Maker {
        std::size_t module;
        std::size_t made;
    };
    // Every made declaration by one number g, module after module.
    std::vector<std::size_t> base(made.size() + 1, 0);
    for (std::size_t m = 0; m < made.size(); ++m)
        base[m + 1] = base[m] + made[m].size();
    // Each module's made declarations by file, in their order; then each
    // file's in module order, which makes the first of a name its maker.
    struct Range {
        std::size_t module, begin, end;
    };
    std::vector<std::vector<std::uint32_t>> byFile(made.size());
    pool->ForEach(made.size(), [&](std::size_t m) {
        std::vector<std::uint32_t>& order = byFile[m];
        order.resize(made[m].size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t x, std::uint32_t y) { return made[m][x].file < made[m][y].file; });
    });
    std::vector<std::vector<Range>> inFile(files.size());
    for (std::size_t m = 0; m < made.size(); ++m)
        for (std::size_t begin = 0, end; begin < byFile[m].size(); begin = end) {
            const int file = made[m][byFile[m][begin]].file;
            for (end = begin + 1; end < byFile[m].size() && made[m][byFile[m][end]].file == file; ++end) {
            }
            inFile[static_cast<std::size_t>(file)].push_back({m, begin, end});
        }
    std::vector<int> makerOf(base.back());  // the g of the first made of the same name
    declaredIn.resize(files.size());
    pool->ForEach(files.size(), [&](std::size_t f) {
        Table& table = declaredIn[f];
        for (const Range& range : inFile[f])
            for (std::size_t k = range.begin; k < range.end; ++k) {
                const std::size_t i = byFile[range.module][k];
                const std::size_t g = base[range.module] + i;
                makerOf[g] = table.Insert(made[range.module][i].offset, static_cast<int>(g));
            }
    });
    // Numbered in the order they were first made.
    std::vector<std::size_t> firstNumber(made.size() + 1, 0);
    pool->ForEach(made.size(), [&](std::size_t m) {
        for (std::size_t i = 0; i < made[m].size(); ++i)
            firstNumber[m + 1] += makerOf[base[m] + i] == static_cast<int>(base[m] + i) ? 1 : 0;
    });
    for (std::size_t m = 0; m < made.size(); ++m)
        firstNumber[m + 1] += firstNumber[m];
    std::vector<Maker> makers(firstNumber.back());
    std::vector<int> numberOf(base.back(), -1);  // by g
    pool->ForEach(made.size(), [&](std::size_t m) {
        std::size_t next = firstNumber[m];
        for (std::size_t i = 0; i < made[m].size(); ++i)
            if (const std::size_t g = base[m] + i; makerOf[g] == static_cast<int>(g)) {
                makers[next] = {m, i};
                numberOf[g] = static_cast<int>(next++);
            }
    });
    std::vector<std::vector<int>> number(made.size());
    pool->ForEach(made.size(), [&](std::size_t m) {
        number[m].resize(made[m].size());
        for (std::size_t i = 0; i < made[m].size(); ++i)
            number[m][i] = numberOf[static_cast<std::size_t>(makerOf[base[m] + i])];
    });
    // The tables by offset lead to the numbers.
    pool->ForEach(files.size(), [&](std::size_t f) {
        Table& table = declaredIn[f];
        Table numbered;
        numbered.Reserve(table.Size());
        table.ForEach([&](std::uint64_t offset, int g) { numbered.Insert(offset, numberOf[static_cast<std::size_t>(g)]); });
        table = std::move(numbered);
    });
    int typeCount = 0;
    typeOf.resize(makers.size());
    for (std::size_t d = 0; d < makers.size(); ++d)
        typeOf[d] = made[makers[d].module][makers[d].made].isType ? typeCount++ : -1;
    const std::size_t count = makers.size();
    const auto ownerOfMade = [&](std::size_t m, const Made& one) {
        return one.owner >= 0 ? number[m][static_cast<std::size_t>(one.owner)] : -1;
    };
    const auto isRoutine = [](DeclarationKind kind) {
        return kind == DeclarationKind::Procedure || kind == DeclarationKind::Function ||
               kind == DeclarationKind::Constructor || kind == DeclarationKind::Destructor ||
               kind == DeclarationKind::Operator;
    };
    const auto nameOf = [&](const Made& one) {
        std::string_view name = files[static_cast<std::size_t>(one.file)].text.substr(one.offset, one.length);
        if (name.starts_with('&'))
            name.remove_prefix(1);
        return name;
    };

    // Each declaration from the module that made it first.
    declarations.resize(count);
    ownerOf.resize(count);
    moduleOf.resize(count);
    signatureOf.resize(count);
    types.resize(static_cast<std::size_t>(typeCount));
    std::vector<int> memberOf(count);  // the type it is in (an enumeration's values too), or -1
    constexpr std::size_t Slice = 4096;
    pool->ForEach((count + Slice - 1) / Slice, [&](std::size_t slice) {
        for (std::size_t d = slice * Slice; d < std::min(count, (slice + 1) * Slice); ++d) {
            const auto [m, i] = makers[d];
            Made& one = made[m][i];
            const int owner = ownerOfMade(m, one);
            Declaration& declaration = declarations[d];
            declaration.name = std::string(nameOf(one));
            declaration.kind = one.kind;
            declaration.file = one.file;
            declaration.offset = one.offset;
            declaration.length = one.length;
            declaration.unit = moduleFiles[m];
            // The owner's name as the owner's own declaration has it.
            if (owner >= 0 && !one.enumeration)
                declaration.owner = std::string(nameOf(made[m][static_cast<std::size_t>(one.owner)]));
            ownerOf[d] = one.enumeration ? -1 : owner;
            memberOf[d] = owner;
            moduleOf[d] = moduleFiles[m];
            signatureOf[d] = one.signature;
            if (typeOf[d] >= 0)
                types[static_cast<std::size_t>(typeOf[d])].ancestors = std::move(one.ancestors);
        }
    });

    // Each type's members, in the order they were numbered: of two of a
    // name, the first is the member.
    std::vector<std::size_t> firstMember(types.size() + 1, 0);
    for (std::size_t d = 0; d < count; ++d)
        if (memberOf[d] >= 0 && typeOf[static_cast<std::size_t>(memberOf[d])] >= 0)
            ++firstMember[static_cast<std::size_t>(typeOf[static_cast<std::size_t>(memberOf[d])]) + 1];
    for (std::size_t t = 0; t < types.size(); ++t)
        firstMember[t + 1] += firstMember[t];
    std::vector<int> members(firstMember.back());
    {
        std::vector<std::size_t> next(firstMember.begin(), firstMember.end() - 1);
        for (std::size_t d = 0; d < count; ++d)
            if (memberOf[d] >= 0 && typeOf[static_cast<std::size_t>(memberOf[d])] >= 0)
                members[next[static_cast<std::size_t>(typeOf[static_cast<std::size_t>(memberOf[d])])]++] =
                    static_cast<int>(d);
    }
    pool->ForEach((types.size() + Slice - 1) / Slice, [&](std::size_t slice) {
        for (std::size_t t = slice * Slice; t < std::min(types.size(), (slice + 1) * Slice); ++t) {
            TypeInfo& info = types[t];
            for (std::size_t k = firstMember[t]; k < firstMember[t + 1]; ++k) {
                const int d = members[k];
                const auto [m, i] = makers[static_cast<std::size_t>(d)];
                const Made& one = made[m][i];
                info.members.Insert(one.key, d);
                if (isRoutine(one.kind))
                    info.routines[one.key].push_back(d);
            }
        }
    });

    // Each module's names: an include file's declarations belong to every
    // unit that reads it.
    pool->ForEach(made.size(), [&](std::size_t m) {
        Module& module = modules[static_cast<std::size_t>(moduleFiles[m])];
        for (std::size_t i = 0; i < made[m].size(); ++i) {
            const Made& one = made[m][i];
            const int d = number[m][i];
            const int owner = ownerOfMade(m, one);
            const Maker& maker = makers[static_cast<std::size_t>(d)];
            if (maker.module == m && maker.made == i && isRoutine(one.kind) && owner < 0 && one.exported)
                module.exportedRoutines[one.key].push_back(d);
            // An enumeration's values stand at the level of the type itself.
            const bool unitLevel = one.owner < 0 || (one.enumeration && ownerOf[static_cast<std::size_t>(owner)] < 0);
            if (unitLevel) {
                module.all.Insert(one.key, d);
                if (one.exported)
                    module.exported.Insert(one.key, d);
            }
        }
    });
}

void CrossReference::Analysis::Exporters::Build(const std::vector<Module>& modules, const std::vector<int>& moduleFiles,
                                                WorkPool& pool)
{
    // Each module's names by shard, on every core; then each shard's from
    // every module, in module order.
    struct Entry {
        NameKey key;
        int declaration;
    };
    std::vector<std::vector<Entry>> byModule(moduleFiles.size());
    std::vector<std::array<std::uint32_t, Shards + 1>> starts(moduleFiles.size());
    pool.ForEach(moduleFiles.size(), [&](std::size_t m) {
        std::vector<Entry>& list = byModule[m];
        modules[static_cast<std::size_t>(moduleFiles[m])].exported.ForEach(
            [&](NameKey key, int declaration) { list.push_back({key, declaration}); });
        std::stable_sort(list.begin(), list.end(),
                         [](const Entry& x, const Entry& y) { return ShardOf(x.key) < ShardOf(y.key); });
        std::array<std::uint32_t, Shards + 1>& start = starts[m];
        start.fill(0);
        for (const Entry& entry : list)
            ++start[ShardOf(entry.key) + 1];
        for (std::size_t k = 0; k < Shards; ++k)
            start[k + 1] += start[k];
    });
    shards_.resize(Shards);
    pool.ForEach(Shards, [&](std::size_t k) {
        std::vector<std::pair<NameKey, std::pair<int, int>>> all;
        for (std::size_t m = 0; m < moduleFiles.size(); ++m)
            for (std::uint32_t i = starts[m][k]; i < starts[m][k + 1]; ++i)
                all.push_back({byModule[m][i].key, {moduleFiles[m], byModule[m][i].declaration}});
        std::stable_sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        Shard& shard = shards_[k];
        shard.first.Reserve(all.size());
        shard.keys.reserve(all.size());
        shard.entries.reserve(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i == 0 || all[i].first != all[i - 1].first)
                shard.first.Insert(all[i].first, static_cast<int>(i));
            shard.keys.push_back(all[i].first);
            shard.entries.push_back(all[i].second);
        }
    });
}

void CrossReference::Analysis::ResolveAncestors()
{
    for (int type = 0; type < static_cast<int>(declarations.size()); ++type) {
        if (typeOf[type] < 0)
            continue;
        TypeInfo& info = types[typeOf[type]];
        const Module& module = modules[moduleOf[type]];
        for (const NameKey name : info.ancestors) {
            int found = -1;
            const auto look = [&](const Table& table) {
                const int candidate = table.Find(name);
                if (candidate >= 0 && candidate != type && typeOf[candidate] >= 0)
                    found = candidate;
            };
            look(module.all);
            for (auto use = module.uses.rbegin(); found < 0 && use != module.uses.rend(); ++use)
                if (use->file >= 0)
                    look(modules[use->file].exported);
            if (found >= 0)
                info.resolvedAncestors.push_back(found);
        }
    }
}

void CrossReference::Analysis::AssignAnchors(std::vector<std::vector<Anchor>>& anchors)
{
    // Each file's declarations in their order: the ids are unique per page.
    std::vector<std::size_t> first(files.size() + 1, 0);
    for (const Declaration& declaration : declarations)
        ++first[static_cast<std::size_t>(declaration.file) + 1];
    for (std::size_t f = 0; f < files.size(); ++f)
        first[f + 1] += first[f];
    std::vector<int> byFile(declarations.size());
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (std::size_t d = 0; d < declarations.size(); ++d)
            byFile[next[static_cast<std::size_t>(declarations[d].file)]++] = static_cast<int>(d);
    }
    pool->ForEach(files.size(), [&](std::size_t f) {
        std::unordered_set<std::string_view> taken;  // the ids given, held by their declarations
        taken.reserve(first[f + 1] - first[f]);
        std::unordered_map<std::string, int> suffixes;  // the next number of a name
        std::string id;
        for (std::size_t k = first[f]; k < first[f + 1]; ++k) {
            Declaration& declaration = declarations[static_cast<std::size_t>(byFile[k])];
            id = declaration.owner;
            if (!id.empty())
                id += '.';
            id += declaration.name;
            // Line ids are "L" and digits: a name of that form must not take one.
            if (id.size() > 1 && id[0] == 'L' &&
                std::all_of(id.begin() + 1, id.end(), [](char c) { return c >= '0' && c <= '9'; }))
                id += "-d";
            // The second of a name is "-2", the third "-3": a file may declare
            // thousands of overloads of one name.
            if (!taken.contains(id)) {
                declaration.anchor = id;
            } else {
                int& n = suffixes[id];
                n = std::max(n, 2);
                do
                    declaration.anchor = id + "-" + std::to_string(n++);
                while (taken.contains(declaration.anchor));
            }
            taken.insert(declaration.anchor);
            declaration.line = LineOf(declaration.file, declaration.offset);
        }
        std::vector<Anchor>& list = anchors[f];
        list.reserve(first[f + 1] - first[f]);
        for (std::size_t k = first[f]; k < first[f + 1]; ++k) {
            const Declaration& declaration = declarations[static_cast<std::size_t>(byFile[k])];
            list.push_back({declaration.offset, declaration.length, declaration.anchor});
        }
        std::sort(list.begin(), list.end(), [](const Anchor& x, const Anchor& y) { return x.offset < y.offset; });
    });
}

CrossReference::~CrossReference() = default;
CrossReference::CrossReference(CrossReference&&) noexcept = default;
CrossReference& CrossReference::operator=(CrossReference&&) noexcept = default;

CrossReference::CrossReference(const std::vector<SourceFile>& files)
{
    analysis_ = std::make_unique<Analysis>(files);
    Analysis& a = *analysis_;
    WorkPool pool(Cores());
    a.pool = &pool;
    const std::size_t count = files.size();
    a.lineStarts.resize(count);
    pool.ForEach(count, [&](std::size_t f) { a.Cut(static_cast<int>(f)); });
    for (std::size_t f = 0; f < count; ++f)
        a.ReadHeader(static_cast<int>(f));
    std::vector<int> moduleFiles;
    for (std::size_t f = 0; f < count; ++f)
        if (a.modules[f].isModule)
            moduleFiles.push_back(static_cast<int>(f));

    // How much each module reads, with its includes: the walks take about as
    // long as that.
    std::vector<std::size_t> weights(moduleFiles.size());
    pool.ForEach(moduleFiles.size(), [&](std::size_t m) {
        std::vector<int> seen{moduleFiles[m]};
        for (std::size_t k = 0; k < seen.size() && k < 256; ++k) {
            const std::vector<Piece>& list = a.pieces[static_cast<std::size_t>(seen[k])];
            weights[m] += list.size();
            for (const Piece& piece : list)
                if (piece.kind == ekDirective && piece.code == cInclude &&
                    std::find(seen.begin(), seen.end(), static_cast<int>(piece.name)) == seen.end())
                    seen.push_back(static_cast<int>(piece.name));
        }
    });
    // First pass, a module a thread; then its declarations in module order.
    // Each module's pieces and the files it reads are kept for the second.
    std::vector<std::vector<const Piece*>> expanded(moduleFiles.size());
    std::vector<std::vector<int>> read(moduleFiles.size());
    std::vector<std::vector<Analysis::Made>> made(moduleFiles.size());
    std::vector<std::vector<Analysis::UsesEntry>> uses(moduleFiles.size());
    ForEachLargestFirst(pool, weights, [&](std::size_t m) {
        expanded[m] = a.Expand(moduleFiles[m], &read[m]);
        Walker walker(a, moduleFiles[m], expanded[m], made[m]);
        walker.Run();
        uses[m] = std::move(walker.uses);
    });
    for (std::size_t m = 0; m < moduleFiles.size(); ++m)
        a.modules[moduleFiles[m]].uses = std::move(uses[m]);
    a.Merge(moduleFiles, made);
    made.clear();
    a.exportedBy.Build(a.modules, moduleFiles, pool);
    a.ResolveAncestors();
    anchors_.resize(count);
    a.AssignAnchors(anchors_);

    // Second pass: the links each module makes, the largest first by what
    // it really reads.
    for (std::size_t m = 0; m < moduleFiles.size(); ++m)
        weights[m] = expanded[m].size();
    std::vector<std::vector<Analysis::Note>> notes(moduleFiles.size());
    ForEachLargestFirst(pool, weights, [&](std::size_t m) {
        Walker(a, moduleFiles[m], expanded[m], notes[m]).Run();
        std::vector<const Piece*>().swap(expanded[m]);
    });

    // A token of an include file is linked only when every unit that reads
    // it links it to the same place.
    std::vector<int> readers(count, 0);
    for (std::size_t m = 0; m < moduleFiles.size(); ++m) {
        std::sort(read[m].begin(), read[m].end());
        read[m].erase(std::unique(read[m].begin(), read[m].end()), read[m].end());
        for (const int file : read[m])
            ++readers[file];
    }
    // Each module's notes by file, and each file's notes in module order.
    struct Range {
        std::size_t module, begin, end;
    };
    pool.ForEach(moduleFiles.size(), [&](std::size_t m) {
        std::stable_sort(notes[m].begin(), notes[m].end(),
                         [](const Analysis::Note& x, const Analysis::Note& y) { return x.file < y.file; });
    });
    std::vector<std::vector<Range>> noted(count);
    for (std::size_t m = 0; m < moduleFiles.size(); ++m)
        for (std::size_t begin = 0, end; begin < notes[m].size(); begin = end) {
            const int file = notes[m][begin].file;
            for (end = begin + 1; end < notes[m].size() && notes[m][end].file == file; ++end) {
            }
            noted[static_cast<std::size_t>(file)].push_back({m, begin, end});
        }

    struct Seen {
        Analysis::Note note;
        int readers = 0;
        std::size_t lastReader = ~std::size_t{0};
        bool conflict = false;
    };
    struct UseOf {
        int declaration;
        int line;
    };
    std::vector<std::vector<UseOf>> usesOf(count);  // per file: the declarations it links to, and where
    links_.resize(count);
    pool.ForEach(count, [&](std::size_t f) {
        std::vector<Link>& links = links_[f];
        const auto take = [&](const Analysis::Note& note) {
            Link link{note.offset, note.length, note.target.file, note.target.declaration};
            if (note.target.declaration >= 0) {
                const Declaration& target = a.declarations[static_cast<std::size_t>(note.target.declaration)];
                if (target.file == note.file && target.offset == note.offset)
                    return;  // a name is no link to itself
                link.file = target.file;
                usesOf[f].push_back({note.target.declaration, a.LineOf(note.file, note.offset)});
            }
            links.push_back(link);
        };
        if (readers[f] <= 1) {
            for (const Range& range : noted[f])
                for (std::size_t n = range.begin; n < range.end; ++n)
                    take(notes[range.module][n]);
        } else {
            std::unordered_map<std::uint32_t, Seen> shared;
            for (const Range& range : noted[f]) {
                for (std::size_t n = range.begin; n < range.end; ++n) {
                    const Analysis::Note& note = notes[range.module][n];
                    Seen& seen = shared[note.offset];
                    if (seen.readers == 0)
                        seen.note = note;
                    else if (seen.note.target.file != note.target.file ||
                             seen.note.target.declaration != note.target.declaration)
                        seen.conflict = true;
                    if (seen.lastReader != range.module) {
                        seen.lastReader = range.module;
                        ++seen.readers;
                    }
                }
            }
            for (const auto& [offset, seen] : shared)
                if (!seen.conflict && seen.readers == readers[f])
                    take(seen.note);
        }
        for (const Piece& piece : a.pieces[f])
            if (piece.kind == ekDirective && piece.code == cInclude)
                links.push_back({piece.offset, piece.length, static_cast<int>(piece.name), -1});
        std::sort(links.begin(), links.end(), [](const Link& x, const Link& y) { return x.offset < y.offset; });
        // One link a token, the first reading's.
        links.erase(std::unique(links.begin(), links.end(),
                                [](const Link& x, const Link& y) { return x.offset == y.offset; }),
                    links.end());
        std::vector<UseOf>& used = usesOf[f];
        std::sort(used.begin(), used.end(), [](const UseOf& x, const UseOf& y) {
            return std::tie(x.declaration, x.line) < std::tie(y.declaration, y.line);
        });
        used.erase(std::unique(used.begin(), used.end(),
                               [](const UseOf& x, const UseOf& y) {
                                   return x.declaration == y.declaration && x.line == y.line;
                               }),
                   used.end());
    });
    notes.clear();

    // Each declaration's uses in file and line order, in slices of the declarations.
    constexpr std::size_t Slice = 2048;
    const std::size_t total = a.declarations.size();
    pool.ForEach((total + Slice - 1) / Slice, [&](std::size_t slice) {
        const int low = static_cast<int>(slice * Slice);
        const int high = static_cast<int>(std::min(total, (slice + 1) * Slice));
        for (std::size_t f = 0; f < count; ++f) {
            const std::vector<UseOf>& used = usesOf[f];
            auto use = std::lower_bound(used.begin(), used.end(), low,
                                        [](const UseOf& x, int declaration) { return x.declaration < declaration; });
            for (; use != used.end() && use->declaration < high; ++use)
                a.declarations[static_cast<std::size_t>(use->declaration)].usedBy.push_back(
                    {static_cast<int>(f), use->line});
        }
    });
    declarations_ = std::move(a.declarations);
    a.pool = nullptr;
}

}  // namespace site
