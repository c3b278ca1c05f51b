/*
 * Builds the links, declarations and use lists that tie a set of source files together. The
 * constructor cuts each file into pieces, lets DeclareModules read the modules and number their
 * declarations, then has LinkModules walk the same readings again to resolve identifiers. The two
 * walks can't be swapped or merged, since the second looks names up among the declarations of
 * every module. Work runs in parallel wherever each index writes only its own slot; steps that
 * append to shared lists run on one thread in file order, so thread timing can't change the
 * result.
 */
#include "xref.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "walker.h"
#include "workpool.h"
#include "xreftables.h"

namespace site {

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
    // Reached only for a value outside the cases above, so the caller still gets a printable word.
    // Like the others it is a literal, so the view never dangles.
    return "declaration";
}

// The index is built afresh on each call from views of the files' paths, and the last argument
// turns no candidate away.
int FindUnitFile(const std::vector<SourceFile>& files, int from, std::string_view unit)
{
    std::vector<std::string_view> paths;
    for (const SourceFile& file : files)
        paths.push_back(file.path);
    return UnitFile(FileIndex(paths), Folded(unit), from, [](int) { return true; });
}

namespace {

// The same as pool.ForEach, the largest first by weight (so that the
// largest do not start last and keep the others waiting).
template <class Work>
void ForEachLargestFirst(WorkPool& pool, const std::vector<std::size_t>& weights, Work work)
{
    std::vector<std::size_t> order(weights.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so equal weights keep their index order: weights 3, 9, 3 give the order 1, 0, 2. The
    // pool hands out k in rising order, which is what makes the heaviest start first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return weights[x] > weights[y]; });
    pool.ForEach(order.size(), [&](std::size_t k) { work(order[k]); });
}

// How much each module reads, with its includes: the walks take about as
// long as that.
std::vector<std::size_t> ReadingWeights(const Analysis& a, const std::vector<int>& moduleFiles)
{
    std::vector<std::size_t> weights(moduleFiles.size());
    a.pool.ForEach(moduleFiles.size(), [&](std::size_t m) {
        // Serves as both the queue and the set of files already met. It grows while k walks it,
        // hence the index and not an iterator. A file included twice counts once: 100 pieces that
        // include a 40-piece file twice weigh 140. The limit of 256 files bounds the walk; beyond
        // it the weight is merely too low, which affects scheduling and not results.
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
    return weights;
}

// Every module's readings, in module order, and each reading's uses.
struct Readings {
    // uses[r] belongs to list[r]. The same r also numbers the notes that LinkModules collects, so
    // the two vectors must stay the same length and order.
    std::vector<ModuleReading> list;
    std::vector<std::vector<UsesEntry>> uses;
};

// The links of one file from each module's notes. A token of an include
// file is linked only when every unit that reads it links it to the same
// place.
class LinkAgreement {
public:
    struct UseOf {
        int declaration;
        int line;
    };

    LinkAgreement(const Analysis& a, const Readings& readings, std::vector<std::vector<Note>>& notes);
    // The file's links, and the declarations it uses with their lines.
    void Collect(std::size_t file, std::vector<Link>& links, std::vector<UseOf>& used) const;

private:
    struct Range {
        std::size_t module, begin, end;
    };
    const Analysis& a_;
    // Only a reference: the notes must outlive this object and stay unchanged after construction,
    // because noted_ holds positions in them.
    const std::vector<std::vector<Note>>& notes_;
    std::vector<int> readers_;              // per file: how many modules read it
    std::vector<std::vector<Range>> noted_;  // per file: its notes of each module
};

LinkAgreement::LinkAgreement(const Analysis& a, const Readings& readings, std::vector<std::vector<Note>>& notes)
    : a_(a), notes_(notes), readers_(a.files.size(), 0), noted_(a.files.size())
{
    // Counts readings, not modules: a module read twice adds two readers to each file both
    // readings went through, and both must then agree on a link.
    for (const ModuleReading& reading : readings.list)
        for (const int file : reading.read)
            ++readers_[static_cast<std::size_t>(file)];
    // Each module's notes by file, and each file's notes in module order.
    a.pool.ForEach(notes.size(), [&](std::size_t m) {
        // Sorts the caller's notes in place. Being stable, it leaves the notes of one file in the
        // order the walk made them.
        std::stable_sort(notes[m].begin(), notes[m].end(), [](const Note& x, const Note& y) { return x.file < y.file; });
    });
    // Not run on the pool, because different readings append to the same file's list. Notes for
    // files 2, 2, 5 become the half-open ranges 0 to 2 for file 2 and 2 to 3 for file 5.
    for (std::size_t m = 0; m < notes.size(); ++m)
        for (std::size_t begin = 0, end; begin < notes[m].size(); begin = end) {
            const int file = notes[m][begin].file;
            for (end = begin + 1; end < notes[m].size() && notes[m][end].file == file; ++end) {
            }
            noted_[static_cast<std::size_t>(file)].push_back({m, begin, end});
        }
}

void LinkAgreement::Collect(std::size_t f, std::vector<Link>& links, std::vector<UseOf>& used) const
{
    const auto take = [&](const Note& note) {
        // A target without a declaration has a negative number there and links to the file as a
        // whole; such a link adds nothing to used.
        Link link{note.offset, note.length, note.target.file, note.target.declaration};
        if (note.target.declaration >= 0) {
            const Declaration& target = a_.declarations[static_cast<std::size_t>(note.target.declaration)];
            if (target.file == note.file && target.offset == note.offset)
                return;  // a name is no link to itself
            link.file = target.file;
            used.push_back({note.target.declaration, a_.LineOf(note.file, note.offset)});
        }
        links.push_back(link);
    };
    // With a single reader there is nobody to disagree with, so its notes are taken as they are,
    // without the map.
    if (readers_[f] <= 1) {
        for (const Range& range : noted_[f])
            for (std::size_t n = range.begin; n < range.end; ++n)
                take(notes_[range.module][n]);
        return;
    }
    struct Seen {
        Note note;
        int readers = 0;
        // Starts at a value no reading's index has, so the first note is counted. Comparing with
        // just the last reader is enough because the ranges come in reading order, which keeps one
        // reading's notes together.
        std::size_t lastReader = ~std::size_t{0};
        bool conflict = false;
    };
    std::unordered_map<std::uint32_t, Seen> shared;
    for (const Range& range : noted_[f]) {
        for (std::size_t n = range.begin; n < range.end; ++n) {
            const Note& note = notes_[range.module][n];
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
    // Silence counts as disagreement: with three readers and only two that noted the token,
    // readers is 2 and no link is made. The map yields tokens in no particular order, so the
    // caller has to sort the links.
    for (const auto& [offset, seen] : shared)
        if (!seen.conflict && seen.readers == readers_[f])
            take(seen.note);
}

// Each module read (once, or twice for a condition not decided), a module
// a thread; the first pass over each reading; then their declarations in
// reading order.
Readings DeclareModules(Analysis& a, const std::vector<int>& moduleFiles, const TCompilerSymbols& start)
{
    std::vector<std::vector<ModuleReading>> byModule(moduleFiles.size());
    std::vector<std::vector<ModuleDeclarations>> declared(moduleFiles.size());
    // Each call fills only byModule[m] and declared[m], so no lock is needed. Joining the results
    // waits for the plain loop below, which runs in module order whichever thread finished first.
    ForEachLargestFirst(a.pool, ReadingWeights(a, moduleFiles), [&](std::size_t m) {
        byModule[m] = ReadModule(a, moduleFiles[m], start);
        for (const ModuleReading& reading : byModule[m])
            declared[m].push_back(CollectDeclarations(a, reading));
    });
    Readings readings;
    std::vector<std::vector<Made>> made;
    for (std::size_t m = 0; m < moduleFiles.size(); ++m) {
        Module& module = a.modules[static_cast<std::size_t>(moduleFiles[m])];
        // A module read twice shows the uses of its first reading. This is a copy, since the
        // original is moved into readings further down, and front() relies on at least one reading
        // per module.
        module.uses = declared[m].front().uses;
        // One incomplete reading marks the whole module. This has to come before the next loop,
        // which moves the readings away.
        for (const ModuleReading& reading : byModule[m])
            module.incomplete = module.incomplete || reading.incomplete;
        for (std::size_t r = 0; r < byModule[m].size(); ++r) {
            readings.list.push_back(std::move(byModule[m][r]));
            readings.uses.push_back(std::move(declared[m][r].uses));
            made.push_back(std::move(declared[m][r].made));
        }
    }
    a.Merge(readings.list, made);
    // Freed on every core: one after the other they take about 15 ms of the rtl's site.
    a.pool.ForEach(made.size(), [&](std::size_t r) { std::vector<Made>().swap(made[r]); });
    made.clear();
    a.ResolveAncestors();
    a.ResolveTypes();
    return readings;
}

// What no reading of a file compiles: the ranges every reading that reads
// it leaves out.
std::vector<std::vector<TTextRange>> InactiveText(const Analysis& a, const Readings& readings)
{
    const std::size_t count = a.files.size();
    std::vector<std::vector<TTextRange>> inactive(count);
    std::vector<bool> seen(count, false);
    for (const ModuleReading& reading : readings.list) {
        // Walks reading.inactive side by side with reading.read, never going back, so both must be
        // in rising file order.
        std::size_t k = 0;
        for (const int file : reading.read) {
            std::vector<TTextRange> mine;
            for (; k < reading.inactive.size() && reading.inactive[k].file < file; ++k) {
            }
            for (; k < reading.inactive.size() && reading.inactive[k].file == file; ++k)
                mine.push_back({reading.inactive[k].offset, reading.inactive[k].length});
            std::vector<TTextRange>& shared = inactive[static_cast<std::size_t>(file)];
            // The first reading to reach a file sets its ranges and later ones can only narrow
            // them: 100 to 200 left out by one and 150 to 250 by another leaves 150 to 200. The
            // seen flag is needed because an empty list may mean that a reading compiles
            // everything, which must not be taken for a file not met yet.
            shared = seen[static_cast<std::size_t>(file)] ? CommonRanges(shared, mine) : std::move(mine);
            seen[static_cast<std::size_t>(file)] = true;
        }
    }
    return inactive;
}

// Second pass: the links each module makes, the largest first by what it
// really reads; then each file's links and each declaration's uses.
void LinkModules(Analysis& a, Readings& readings, std::vector<std::vector<Link>>& fileLinks)
{
    const std::size_t count = a.files.size();
    std::vector<std::size_t> weights(readings.list.size());
    for (std::size_t r = 0; r < readings.list.size(); ++r)
        weights[r] = readings.list[r].pieces.size();
    std::vector<std::vector<Note>> notes(readings.list.size());
    ForEachLargestFirst(a.pool, weights, [&](std::size_t r) {
        notes[r] = CollectLinks(a, readings.list[r], r, readings.uses[r]);
        // The swap gives the memory back at once, where clear() would keep it. From here on this
        // reading has no pieces, so nothing later may walk it.
        std::vector<const Piece*>().swap(readings.list[r].pieces);
    });
    const LinkAgreement agreement(a, readings, notes);
    std::vector<std::vector<LinkAgreement::UseOf>> usesOf(count);  // per file: the declarations it links to, and where
    fileLinks.resize(count);
    a.pool.ForEach(count, [&](std::size_t f) {
        std::vector<Link>& links = fileLinks[f];
        std::vector<LinkAgreement::UseOf>& used = usesOf[f];
        agreement.Collect(f, links, used);
        // Include directives get their links here, straight from the pieces: the name holds the
        // included file's index, and -1 stands for no declaration.
        for (const Piece& piece : a.pieces[f])
            if (piece.kind == ekDirective && piece.code == cInclude)
                links.push_back({piece.offset, piece.length, static_cast<int>(piece.name), -1});
        std::sort(links.begin(), links.end(), [](const Link& x, const Link& y) { return x.offset < y.offset; });
        // One link a token, the first reading's.
        links.erase(std::unique(links.begin(), links.end(),
                                [](const Link& x, const Link& y) { return x.offset == y.offset; }),
                    links.end());
        // Sorting by declaration and then line brings repeats together, so two uses on one line
        // count once, and it lets the slices below find their part by binary search.
        std::sort(used.begin(), used.end(), [](const auto& x, const auto& y) {
            return std::tie(x.declaration, x.line) < std::tie(y.declaration, y.line);
        });
        used.erase(std::unique(used.begin(), used.end(),
                               [](const auto& x, const auto& y) {
                                   return x.declaration == y.declaration && x.line == y.line;
                               }),
                   used.end());
    });
    notes.clear();
    // Each declaration's uses in file and line order, in slices of the declarations.
    constexpr std::size_t Slice = 2048;
    const std::size_t total = a.declarations.size();
    // A slice alone writes to the declarations in its range, so usedBy needs no lock. The count is
    // rounded up: 5000 declarations make three slices, the last from 4096 to 4999. Going through
    // the files in rising order is what leaves each usedBy sorted.
    a.pool.ForEach((total + Slice - 1) / Slice, [&](std::size_t slice) {
        const int low = static_cast<int>(slice * Slice);
        const int high = static_cast<int>(std::min(total, (slice + 1) * Slice));
        for (std::size_t f = 0; f < count; ++f) {
            const std::vector<LinkAgreement::UseOf>& used = usesOf[f];
            auto use = std::lower_bound(used.begin(), used.end(), low,
                                        [](const auto& x, int declaration) { return x.declaration < declaration; });
            for (; use != used.end() && use->declaration < high; ++use)
                a.declarations[static_cast<std::size_t>(use->declaration)].usedBy.push_back(
                    {static_cast<int>(f), use->line});
        }
    });
}

}  // namespace

// These are defaulted here because deleting the held Analysis needs its full definition, which is
// visible at this point.
CrossReference::~CrossReference() = default;
CrossReference::CrossReference(CrossReference&&) noexcept = default;
CrossReference& CrossReference::operator=(CrossReference&&) noexcept = default;

// Uses up part of its input: the caller's files come back with their tokens gone, while their text
// is left in place.
CrossReference::CrossReference(std::vector<SourceFile>& files, const CrossReferenceOptions& options, WorkPool& pool)
{
    analysis_ = std::make_unique<Analysis>(files, options, pool);
    Analysis& a = *analysis_;
    const std::size_t count = files.size();
    pool.ForEach(count, [&](std::size_t f) {
        a.pieces[f] = CutPieces(files[f], static_cast<int>(f), a.index, options.includeFolders);
        std::vector<SourceToken>().swap(files[f].tokens);
        a.lineStarts[f] = LineStarts(files[f].text);
    });
    for (std::size_t f = 0; f < count; ++f)
        a.ReadHeader(static_cast<int>(f));
    std::vector<int> moduleFiles;
    for (std::size_t f = 0; f < count; ++f)
        if (a.modules[f].isModule)
            moduleFiles.push_back(static_cast<int>(f));
    Readings readings = DeclareModules(a, moduleFiles, options.conditions.StartSymbols());
    anchors_.resize(count);
    a.AssignAnchors(anchors_);
    inactive_ = InactiveText(a, readings);
    LinkModules(a, readings, links_);
    // Must follow LinkModules, which still reads the declarations and fills in their uses.
    // Afterwards the analysis no longer holds them, though its pieces stay for PiecesOf.
    declarations_ = std::move(a.declarations);
    pool.ForEach(count, [&](std::size_t f) { std::vector<std::uint32_t>().swap(a.lineStarts[f]); });
}

// The reference points into the analysis, and file must be a valid index, as nothing checks it.
// After DropPieces the list is still there but empty.
const std::vector<Piece>& CrossReference::PiecesOf(int file) const
{
    return analysis_->pieces[static_cast<std::size_t>(file)];
}

// A block a file: given back at once, on every core.
void CrossReference::DropPieces(WorkPool& pool)
{
    pool.ForEach(analysis_->pieces.size(), [&](std::size_t f) { std::vector<Piece>().swap(analysis_->pieces[f]); });
}

}  // namespace site
