/*
 * Turns what the separate readings of the modules found into one numbered set of tables.
 * ReadHeader marks the files that are modules, working on pieces already filled in. Merge then
 * gives one number to a declaration that several readings made at the same place, and fills the
 * vectors that are indexed by that number, the members of types and the names of modules.
 * ResolveAncestors and AssignAnchors work on those tables, so they come after Merge. The heavy
 * passes run on the pool, split so that each task writes its own slots, with running sums between
 * them to give each task its place.
 */
#include "xreftables.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

#include "workpool.h"

namespace site {
namespace {

// The kinds that may be overloaded under one name and so are also kept in lists, beside the tables
// that hold one declaration per name.
bool IsRoutineKind(DeclarationKind kind)
{
    return kind == DeclarationKind::Procedure || kind == DeclarationKind::Function ||
           kind == DeclarationKind::Constructor || kind == DeclarationKind::Destructor ||
           kind == DeclarationKind::Operator;
}

// The views point into the files' own path strings: they hold only while the files are neither
// moved nor given other paths.
std::vector<std::string_view> PathsOf(const std::vector<SourceFile>& files)
{
    std::vector<std::string_view> paths;
    paths.reserve(files.size());
    for (const SourceFile& file : files)
        paths.push_back(file.path);
    return paths;
}

}  // namespace

// pieces, lineStarts and modules get one slot per file, so a file's number indexes them directly.
Analysis::Analysis(const std::vector<SourceFile>& files, const CrossReferenceOptions& options, WorkPool& pool)
    : files(files), options(options), pool(pool), index(PathsOf(files)), pieces(files.size()), lineStarts(files.size()),
      modules(files.size())
{
}

int Analysis::LineOf(int file, std::uint32_t offset) const
{
    const std::vector<std::uint32_t>& starts = lineStarts[static_cast<std::size_t>(file)];
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
}

// Walks the includes with a stack of places instead of recursion, so the pieces of the included
// files must be there already. A file whose first word is none of the four heading words leaves
// its Module as it was.
void Analysis::ReadHeader(int file)
{
    // The first word after the directives, in the files included before it
    // too: the heading may stand in an include (rtlconsts.pp is only
    // {$I rtlconst.inc}), or after one of settings.
    struct Place {
        const std::vector<Piece>* list;
        // The next piece to look at in this list; kept while an included list above it on the
        // stack is read.
        std::size_t i;
    };
    std::vector<Place> places{{&pieces[static_cast<std::size_t>(file)], 0}};
    for (;;) {
        Place& at = places.back();
        // Settings and other directives say nothing of the heading; the walk stops at an include
        // or at the first piece that is no directive.
        while (at.i < at.list->size() && (*at.list)[at.i].kind == ekDirective && (*at.list)[at.i].code != cInclude)
            ++at.i;
        // An included file that ends without a word sends the walk back to its includer, just
        // after the include. Only the end of the outermost list ends the search.
        if (at.i >= at.list->size() && places.size() > 1) {
            places.pop_back();
            continue;
        }
        if (at.i >= at.list->size() || (*at.list)[at.i].code != cInclude)
            break;
        // An include piece carries the number of the included file in name. The index moves on
        // before the push, because push_back may reallocate places and leave at dangling, and
        // because the walk must resume after this include.
        const std::size_t included = static_cast<std::size_t>((*at.list)[at.i++].name);
        // At most five lists are open at once, the file itself among them. Deeper includes are
        // passed over, which also keeps files that include each other from growing the stack
        // without end.
        if (places.size() < 5)
            places.push_back({&pieces[included], 0});
    }
    // The heading's name is read from the list its first word stands in, without following
    // includes any further.
    const std::vector<Piece>* list = places.back().list;
    std::size_t i = places.back().i;
    if (i >= list->size())
        return;
    const Code first = (*list)[i].code;
    if (first != cUnit && first != cProgram && first != cLibrary && first != cPackage)
        return;
    Module& module = modules[static_cast<std::size_t>(file)];
    module.isModule = true;
    module.isUnit = first == cUnit;
    // Its dotted name: "unit System.SysUtils;".
    bool any = false;
    // For "unit System.SysUtils;" the key is first that of System, then Dotted joins SysUtils to
    // it, and the semicolon ends the loop. A dot is stepped over; a directive ends the name like
    // any other piece.
    for (++i; i < list->size(); ++i) {
        const Piece& piece = (*list)[i];
        if (piece.name != 0 && piece.kind != ekDirective) {
            module.key = any ? Dotted(module.key, piece.name) : piece.name;
            any = true;
        } else if (!(piece.kind == ekSymbol && Text(piece) == ".")) {
            break;
        }
    }
}

// A declaration that isn't conditional counts as visible in whatever reading is asked about. For
// the others the answer is in madeBy, which MarkConditional leaves sorted, as the binary search
// needs.
bool Analysis::VisibleIn(int declaration, std::size_t reading) const
{
    if (!conditional[static_cast<std::size_t>(declaration)])
        return true;
    const std::vector<int>& made = madeBy[reading];
    return std::binary_search(made.begin(), made.end(), declaration);
}

// How Merge numbers the modules' declarations: a name an include file
// declares for several units is one declaration, numbered where it is first
// made, in module order.
struct Numbering {
    struct Maker {
        // An index into the readings and the made lists, not a file number: a module read twice
        // has two of them. The file is readings[module].module.
        std::size_t module;
        // The index within that reading's made list.
        std::size_t made;
    };
    std::vector<Maker> makers;             // per declaration: the module and the Made that made it
    std::vector<std::vector<int>> number;  // per module and Made: its declaration
};

namespace {

// Each module's made declarations by g, a number running over all modules;
// each file's tables by offset lead to the g of the first made at that offset.
std::vector<int> FirstMakers(const std::vector<std::vector<Made>>& made, const std::vector<std::size_t>& base,
                             std::size_t fileCount, std::vector<KeyTable>& declaredIn, WorkPool& pool)
{
    // Each module's made declarations by file, in their order; then each
    // file's in module order, which makes the first of a name its maker.
    struct Range {
        // The stretch begin to end (exclusive) of byFile[module] whose declarations stand in one
        // file.
        std::size_t module, begin, end;
    };
    std::vector<std::vector<std::uint32_t>> byFile(made.size());
    pool.ForEach(made.size(), [&](std::size_t m) {
        std::vector<std::uint32_t>& order = byFile[m];
        order.resize(made[m].size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<std::uint32_t>(i);
        // The sort must be stable: within a file the declarations keep the order they were made
        // in, so the earliest of two at one offset is still met first.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t x, std::uint32_t y) { return made[m][x].file < made[m][y].file; });
    });
    std::vector<std::vector<Range>> inFile(fileCount);
    // Runs on one thread with m ascending, so the ranges of a file end up in module order. That
    // order decides which module becomes the maker of a shared declaration.
    for (std::size_t m = 0; m < made.size(); ++m)
        for (std::size_t begin = 0, end; begin < byFile[m].size(); begin = end) {
            const int file = made[m][byFile[m][begin]].file;
            for (end = begin + 1; end < byFile[m].size() && made[m][byFile[m][end]].file == file; ++end) {
            }
            inFile[static_cast<std::size_t>(file)].push_back({m, begin, end});
        }
    std::vector<int> makerOf(base.back());  // the g of the first made of the same name
    declaredIn.resize(fileCount);
    // A declaration stands in one file only, so tasks for different files never write the same
    // element of makerOf.
    pool.ForEach(fileCount, [&](std::size_t f) {
        KeyTable& table = declaredIn[f];
        for (const Range& range : inFile[f])
            for (std::size_t k = range.begin; k < range.end; ++k) {
                const std::size_t i = byFile[range.module][k];
                const std::size_t g = base[range.module] + i;
                // Insert hands back the value already at that offset, or g when it is new. With
                // modules of 3 and 2 declarations, base is 0, 3, 5; if the first of the second
                // module repeats the last of the first, makerOf[3] is 2, while makerOf[2] is 2
                // itself.
                makerOf[g] = table.Insert(made[range.module][i].offset, static_cast<int>(g));
            }
    });
    return makerOf;
}

// Finds the first maker of each declaration, counts the first makers per module, and turns the
// counts into starting numbers so that the modules can be numbered in parallel with the same
// result on each run.
Numbering Number(const std::vector<std::vector<Made>>& made, std::size_t fileCount, std::vector<KeyTable>& declaredIn,
                 WorkPool& pool)
{
    // base[m] + i is the g of declaration i of module m; the last element is the total. The g
    // values are stored as int, so the total must fit in one.
    std::vector<std::size_t> base(made.size() + 1, 0);
    for (std::size_t m = 0; m < made.size(); ++m)
        base[m + 1] = base[m] + made[m].size();
    const std::vector<int> makerOf = FirstMakers(made, base, fileCount, declaredIn, pool);
    // Numbered in the order they were first made.
    std::vector<std::size_t> firstNumber(made.size() + 1, 0);
    // A declaration is the first of its place when it is its own maker. Each task writes only the
    // slot after its module's, which the running sum below needs.
    pool.ForEach(made.size(), [&](std::size_t m) {
        for (std::size_t i = 0; i < made[m].size(); ++i)
            firstNumber[m + 1] += makerOf[base[m] + i] == static_cast<int>(base[m] + i) ? 1 : 0;
    });
    for (std::size_t m = 0; m < made.size(); ++m)
        firstNumber[m + 1] += firstNumber[m];
    Numbering numbering;
    numbering.makers.resize(firstNumber.back());
    // Stays -1 for repeats, which take their maker's number. In the example of 3 and 2
    // declarations, g 0 to 2 get 0 to 2, g 3 has none of its own, and g 4 gets 3.
    std::vector<int> numberOf(base.back(), -1);  // by g
    pool.ForEach(made.size(), [&](std::size_t m) {
        std::size_t next = firstNumber[m];
        for (std::size_t i = 0; i < made[m].size(); ++i)
            if (const std::size_t g = base[m] + i; makerOf[g] == static_cast<int>(g)) {
                numbering.makers[next] = {m, i};
                numberOf[g] = static_cast<int>(next++);
            }
    });
    numbering.number.resize(made.size());
    // A separate pass, since a repeat's maker may lie in another module, whose numbers must be
    // complete by now. The second module of the example gets 2 and 3.
    pool.ForEach(made.size(), [&](std::size_t m) {
        numbering.number[m].resize(made[m].size());
        for (std::size_t i = 0; i < made[m].size(); ++i)
            numbering.number[m][i] = numberOf[static_cast<std::size_t>(makerOf[base[m] + i])];
    });
    // The tables by offset lead to the numbers.
    pool.ForEach(fileCount, [&](std::size_t f) {
        KeyTable& table = declaredIn[f];
        // A new table is filled while the old one is walked. The values in the old one are first
        // makers, so numberOf has a number for each of them.
        KeyTable numbered;
        numbered.Reserve(table.Size());
        table.ForEach([&](std::uint64_t offset, int g) { numbered.Insert(offset, numberOf[static_cast<std::size_t>(g)]); });
        table = std::move(numbered);
    });
    return numbering;
}

// The result is a view into the file's text. Pascal's '&' before a reserved word used as a name is
// not part of the name, but the Made's offset and length still cover it.
std::string_view NameOfMade(const std::vector<SourceFile>& files, const Made& one)
{
    std::string_view name = files[static_cast<std::size_t>(one.file)].text.substr(one.offset, one.length);
    if (name.starts_with('&'))
        name.remove_prefix(1);
    return name;
}

// How many declarations or types one pool task takes. Counts are rounded up to whole slices: 10000
// declarations make 3, the last from 8192 to 9999.
constexpr std::size_t Slice = 4096;

// Each type's members, in the order they were numbered: of two of a name,
// the first is the member.
void FillMembers(std::vector<TypeInfo>& types, const std::vector<int>& typeOf, const std::vector<int>& memberOf,
                 const std::vector<std::vector<Made>>& made, const Numbering& numbering,
                 const std::vector<std::uint8_t>& conditional, WorkPool& pool)
{
    const std::size_t count = memberOf.size();
    // The index in types of the type that holds d, or -1 when nothing holds it or its holder has
    // no entry there.
    const auto typeOfMember = [&](std::size_t d) {
        return memberOf[d] >= 0 ? typeOf[static_cast<std::size_t>(memberOf[d])] : -1;
    };
    // A counting sort by type: counts go one place up, and the running sum makes them starts.
    // Types with 2, 0 and 3 members give 0, 2, 2, 5, so the members of type t are those from
    // firstMember[t] up to firstMember[t + 1].
    std::vector<std::size_t> firstMember(types.size() + 1, 0);
    for (std::size_t d = 0; d < count; ++d)
        if (const int t = typeOfMember(d); t >= 0)
            ++firstMember[static_cast<std::size_t>(t) + 1];
    for (std::size_t t = 0; t < types.size(); ++t)
        firstMember[t + 1] += firstMember[t];
    std::vector<int> members(firstMember.back());
    {
        // A copy that advances as members are placed, as firstMember is still needed for the
        // bounds. Going through d upwards keeps each type's members in number order.
        std::vector<std::size_t> next(firstMember.begin(), firstMember.end() - 1);
        for (std::size_t d = 0; d < count; ++d)
            if (const int t = typeOfMember(d); t >= 0)
                members[next[static_cast<std::size_t>(t)]++] = static_cast<int>(d);
    }
    pool.ForEach((types.size() + Slice - 1) / Slice, [&](std::size_t slice) {
        for (std::size_t t = slice * Slice; t < std::min(types.size(), (slice + 1) * Slice); ++t) {
            TypeInfo& info = types[t];
            for (std::size_t k = firstMember[t]; k < firstMember[t + 1]; ++k) {
                const int d = members[k];
                const auto [m, i] = numbering.makers[static_cast<std::size_t>(d)];
                const Made& one = made[m][i];
                // Insert keeps the first of a name. If either of two is conditional, which one is
                // meant depends on the reading, so the name becomes Ambiguous and stays so.
                // Ambiguous is a mark, not a declaration number, and is tested before it could
                // index conditional.
                const int existing = info.members.Insert(one.key, d);
                if (existing != d && existing != Ambiguous &&
                    (conditional[static_cast<std::size_t>(existing)] || conditional[static_cast<std::size_t>(d)]))
                    info.members.Set(one.key, Ambiguous);
                // The table above holds one declaration per name; the overloads are all gathered
                // here, in number order.
                if (IsRoutineKind(one.kind))
                    info.routines[one.key].push_back(d);
                // If several members carry the flag, the last numbered one stays.
                if (one.defaultProperty)
                    info.defaultProperty = d;
            }
        }
    });
}

}  // namespace

// The order of steps matters: numbering comes first, declarations must have its size before
// MarkConditional, and FillMembers and FillModules need conditional. ancestors and genericParams
// are moved out of made, so the caller can't use them afterwards.
void Analysis::Merge(const std::vector<ModuleReading>& readings, std::vector<std::vector<Made>>& made)
{
    const Numbering numbering = Number(made, files.size(), declaredIn, pool);
    const std::size_t count = numbering.makers.size();
    typeOf.resize(count);
    pool.ForEach((count + Slice - 1) / Slice, [&](std::size_t slice) {
        // Only a mark at first. The serial loop below turns the marks into consecutive indexes
        // into types: 1, -1, 1 becomes 0, -1, 1.
        for (std::size_t d = slice * Slice; d < std::min(count, (slice + 1) * Slice); ++d)
            typeOf[d] = made[numbering.makers[d].module][numbering.makers[d].made].isType ? 1 : -1;
    });
    int typeCount = 0;
    for (int& type : typeOf)
        type = type > 0 ? typeCount++ : -1;
    declarations.resize(count);
    ownerOf.resize(count);
    moduleOf.resize(count);
    signatureOf.resize(count);
    types.resize(static_cast<std::size_t>(typeCount));
    MarkConditional(readings, numbering.number);
    TakeTypeFacts(made, numbering);
    // A Made's owner is an index into the same reading's list, so it has to go through that
    // reading's numbers.
    const auto ownerOfMade = [&](std::size_t r, const Made& one) {
        return one.owner >= 0 ? numbering.number[r][static_cast<std::size_t>(one.owner)] : -1;
    };
    std::vector<int> memberOf(count);  // the type it is in (an enumeration's values too), or -1
    enumerationOf.assign(count, -1);
    std::vector<std::vector<int>> generic((count + Slice - 1) / Slice);  // per slice
    // Each declaration from the reading that made it first.
    pool.ForEach((count + Slice - 1) / Slice, [&](std::size_t slice) {
        for (std::size_t d = slice * Slice; d < std::min(count, (slice + 1) * Slice); ++d) {
            const auto [r, i] = numbering.makers[d];
            // Each Made is the maker of at most one number, so no two slices move from the same
            // one.
            Made& one = made[r][i];
            const int owner = ownerOfMade(r, one);
            Declaration& declaration = declarations[d];
            declaration.name = std::string(NameOfMade(files, one));
            declaration.kind = one.kind;
            declaration.file = one.file;
            declaration.offset = one.offset;
            declaration.length = one.length;
            // For an include file read by several units, this is the unit whose reading came
            // first.
            declaration.unit = readings[r].module;
            // The owner's name as the owner's own declaration has it.
            if (owner >= 0 && !one.enumeration)
                declaration.owner = std::string(NameOfMade(files, made[r][static_cast<std::size_t>(one.owner)]));
            // An enumeration value gets no owner, since Pascal code names it without its type, but
            // memberOf and enumerationOf keep the type. A class member has its class in both
            // ownerOf and memberOf.
            ownerOf[d] = one.enumeration ? -1 : owner;
            memberOf[d] = owner;
            moduleOf[d] = readings[r].module;
            signatureOf[d] = one.signature;
            if (typeOf[d] >= 0)
                types[static_cast<std::size_t>(typeOf[d])].ancestors = std::move(one.ancestors);
            if (one.enumeration)
                enumerationOf[d] = owner;
            // Only noted here, per slice, as the slices run at the same time; genericParamsOf is
            // filled afterwards on one thread.
            if (!one.genericParams.empty())
                generic[slice].push_back(static_cast<int>(d));
        }
    });
    FillMembers(types, typeOf, memberOf, made, numbering, conditional, pool);
    for (const std::vector<int>& slice : generic)
        for (const int d : slice) {
            const auto [r, i] = numbering.makers[static_cast<std::size_t>(d)];
            genericParamsOf[d] = std::move(made[r][i].genericParams);
        }
    FillModules(readings, made, numbering);
}

// Each module's names, from all its readings: an include file's
// declarations belong to every unit that reads it.
void Analysis::FillModules(const std::vector<ModuleReading>& readings, const std::vector<std::vector<Made>>& made,
                           const Numbering& numbering)
{
    const auto ownerOfMade = [&](std::size_t r, const Made& one) {
        return one.owner >= 0 ? numbering.number[r][static_cast<std::size_t>(one.owner)] : -1;
    };
    // Relies on a module's readings standing next to each other. Readings of modules 4, 4, 7 give
    // 0, 2 and the closing 3.
    std::vector<std::size_t> firstReadings;  // of each module, in readings' order
    for (std::size_t r = 0; r < readings.size(); ++r)
        if (r == 0 || readings[r].module != readings[r - 1].module)
            firstReadings.push_back(r);
    firstReadings.push_back(readings.size());
    // One task takes all readings of a module, because they write into the same Module.
    pool.ForEach(firstReadings.size() - 1, [&](std::size_t k) {
        for (std::size_t r = firstReadings[k]; r < firstReadings[k + 1]; ++r) {
            Module& module = modules[static_cast<std::size_t>(readings[r].module)];
            for (std::size_t i = 0; i < made[r].size(); ++i) {
                const Made& one = made[r][i];
                const int d = numbering.number[r][i];
                const int owner = ownerOfMade(r, one);
                const Numbering::Maker& maker = numbering.makers[static_cast<std::size_t>(d)];
                // Only the first maker adds the routine to the lists, so one made by both readings
                // of a module isn't listed twice. Methods are left out here; they are in their
                // type's routines.
                if (maker.module == r && maker.made == i && IsRoutineKind(one.kind) && owner < 0) {
                    module.routines[one.key].push_back(d);
                    if (one.exported)
                        module.exportedRoutines[one.key].push_back(d);
                }
                // An enumeration's values stand at the level of the type itself.
                const bool unitLevel =
                    one.owner < 0 || (one.enumeration && ownerOf[static_cast<std::size_t>(owner)] < 0);
                // For an enumeration value, ownerOf is asked about the enumeration type: the
                // values of one declared inside a class don't reach the unit's names. Merge must
                // have filled ownerOf before.
                if (unitLevel) {
                    Enter(module.all, one.key, d);
                    if (one.exported)
                        Enter(module.exported, one.key, d);
                }
            }
        }
    });
}

// What each declaration's Made says of types, from the reading that made it
// first; the parameters of all in one list.
void Analysis::TakeTypeFacts(const std::vector<std::vector<Made>>& made, const Numbering& numbering)
{
    const std::size_t count = numbering.makers.size();
    typeRefOf.resize(count);
    formOf.resize(count);
    literalOf.resize(count);
    arityOf.resize(count);
    flagsOf.resize(count);
    paramsOf.resize(count);
    // The parameters' places: counted per slice, then each slice's start.
    const std::size_t slices = (count + Slice - 1) / Slice;
    std::vector<std::uint32_t> sliceFirst(slices + 1, 0);
    pool.ForEach(slices, [&](std::size_t slice) {
        std::uint32_t total = 0;
        for (std::size_t d = slice * Slice; d < std::min(count, (slice + 1) * Slice); ++d) {
            const Made& one = made[numbering.makers[d].module][numbering.makers[d].made];
            // Counted from the slice's own start for now; the second pass adds the slice's start
            // in params.
            paramsOf[d].first = total;
            // Parameters beyond 65535 are dropped, and total adds the cut count, so places and
            // copies agree.
            paramsOf[d].count = static_cast<std::uint16_t>(std::min<std::size_t>(one.params.size(), 0xFFFF));
            total += paramsOf[d].count;
        }
        sliceFirst[slice + 1] = total;
    });
    // Totals of 10 and 7 become starts 0 and 10 and a size of 17. A declaration in the second
    // slice with first 3 then begins at 13.
    for (std::size_t slice = 0; slice < slices; ++slice)
        sliceFirst[slice + 1] += sliceFirst[slice];
    params.resize(sliceFirst[slices]);
    pool.ForEach((count + Slice - 1) / Slice, [&](std::size_t slice) {
        for (std::size_t d = slice * Slice; d < std::min(count, (slice + 1) * Slice); ++d) {
            const Made& one = made[numbering.makers[d].module][numbering.makers[d].made];
            typeRefOf[d] = one.type;
            formOf[d] = one.form;
            literalOf[d] = one.literal;
            arityOf[d] = one.arity;
            // The flags and the visibility share eight bits; a new flag must not reach into the
            // bits from VisibilityShift on.
            flagsOf[d] = static_cast<std::uint8_t>((one.overload ? Overloaded : 0) |
                                                   (one.defaultProperty ? DefaultProperty : 0) |
                                                   (one.helper ? Helper : 0) |
                                                   (static_cast<int>(one.visibility) << VisibilityShift));
            ParamRange& range = paramsOf[d];
            range.first += sliceFirst[slice];
            std::copy_n(one.params.begin(), range.count, params.begin() + range.first);
            // Counted over the copied parameters only, so required is never more than count.
            range.required = static_cast<std::uint16_t>(
                std::count_if(one.params.begin(), one.params.begin() + range.count,
                              [](const Param& p) { return !p.hasDefault; }));
        }
    });
}

// Takes -1 and other negative marks as "no routine", so results of a lookup can be passed without
// a test.
bool Analysis::IsRoutine(int declaration) const
{
    return declaration >= 0 && IsRoutineKind(declarations[static_cast<std::size_t>(declaration)].kind);
}

// A declaration made by only one of the two readings of a module is
// conditional; each reading keeps the list of the conditional ones it made
// (in a file it includes, another module's perhaps).
void Analysis::MarkConditional(const std::vector<ModuleReading>& readings, const std::vector<std::vector<int>>& number)
{
    conditional.assign(declarations.size(), 0);
    // Compares neighbouring readings of one module; a module read only once marks nothing.
    for (std::size_t r = 0; r + 1 < readings.size(); ++r) {
        if (readings[r].module != readings[r + 1].module)
            continue;
        std::vector<int> first = number[r], second = number[r + 1];
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        std::vector<int> once;
        // Needs both lists sorted. From 2, 5, 7 and 2, 7, 9 it leaves 5 and 9, the ones only one
        // reading made.
        std::set_symmetric_difference(first.begin(), first.end(), second.begin(), second.end(),
                                      std::back_inserter(once));
        for (const int d : once)
            conditional[static_cast<std::size_t>(d)] = 1;
    }
    // Starts only after all pairs are compared: a later module may mark a declaration of a shared
    // include file that an earlier reading also made.
    madeBy.assign(readings.size(), {});
    for (std::size_t r = 0; r < readings.size(); ++r) {
        for (const int d : number[r])
            if (conditional[static_cast<std::size_t>(d)])
                madeBy[r].push_back(d);
        std::sort(madeBy[r].begin(), madeBy[r].end());
    }
}

// Keeps the first declaration of a name unless one of the two is conditional, when the name
// becomes Ambiguous. Entering the same declaration again, as a module's second reading does,
// changes nothing.
void Analysis::Enter(KeyTable& table, NameKey key, int declaration) const
{
    const int existing = table.Insert(key, declaration);
    if (existing != declaration && existing != Ambiguous &&
        (conditional[static_cast<std::size_t>(existing)] || conditional[static_cast<std::size_t>(declaration)]))
        table.Set(key, Ambiguous);
}

// Looks for each ancestor among the names of the module that made the type, then in the units it
// uses. Needs the name tables and typeOf from Merge.
void Analysis::ResolveAncestors()
{
    for (int type = 0; type < static_cast<int>(declarations.size()); ++type) {
        if (typeOf[type] < 0)
            continue;
        TypeInfo& info = types[typeOf[type]];
        const Module& module = modules[moduleOf[type]];
        for (const NameKey name : info.ancestors) {
            int found = -1;
            const auto look = [&](const KeyTable& table) {
                const int candidate = table.Find(name);
                // Drops missing and ambiguous names, names of things that aren't types, and the
                // type itself: for TButton = class(TButton) the module's own table leads back to
                // the new type, and the search goes on to the used units.
                if (candidate >= 0 && candidate != type && typeOf[candidate] >= 0)
                    found = candidate;
            };
            look(module.all);
            // From the last unit to the first, as in Pascal a unit named later in the uses clause
            // hides the same name in an earlier one. Units with no file in the tree are skipped.
            for (auto use = module.uses.rbegin(); found < 0 && use != module.uses.rend(); ++use)
                if (use->file >= 0)
                    look(modules[use->file].exported);
            // An ancestor that wasn't found is left out, so the positions here need not match
            // those in ancestors.
            if (found >= 0)
                info.resolvedAncestors.push_back(found);
        }
    }
}

// Groups the declarations by file with a counting sort, then gives each page its ids on its own
// task. Also sets the lines, so lineStarts must be filled; anchors must already have a list for
// each file.
void Analysis::AssignAnchors(std::vector<std::vector<Anchor>>& anchors)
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
    pool.ForEach(files.size(), [&](std::size_t f) {
        // The views point into the anchor strings of the declarations, so an anchor must not
        // change once it is in the set, nor may declarations be resized meanwhile.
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
                // Remembers where the numbering of this id stopped, so a new overload doesn't try
                // all the earlier numbers again. The first repeat of Add finds 0, raises it to 2
                // and becomes "Add-2", leaving 3 for the next.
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
        // Declarations come in number order, which can differ from offset order when several units
        // compile different parts of one include file. The suffixes follow the numbers; the list
        // must be sorted by offset.
        std::sort(list.begin(), list.end(), [](const Anchor& x, const Anchor& y) { return x.offset < y.offset; });
    });
}


}  // namespace site
