#include "symbolindex.h"

#include <algorithm>
#include <span>

#include "indexpages.h"
#include "siteindex.h"
#include "workpool.h"

namespace site {
namespace {

// A part holds this many entries at least (unless its initial has fewer)
// and at most; between the two, a cut comes where a name's hash says, so
// that cuts depend on the names around them and not on the count before.
constexpr std::size_t FewestInPart = 256;
constexpr std::size_t MostInPart = 2048;
constexpr std::uint32_t CutSpread = 1024;

std::uint32_t Fnv(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 16777619u;
    }
    return hash;
}

// Six letters and digits of a place's hash: what tells apart the entries of
// one anchor from different files on one part's page.
std::string PlaceTag(std::string_view place)
{
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uint32_t hash = Fnv(place);
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += Digits[hash % 36];
        hash /= 36;
    }
    return tag;
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The declarations in the index's order: by name (then owner) in natural
// order, those of one name in the order they were declared.
std::vector<std::uint32_t> ListOrder(const std::vector<Declaration>& declarations, WorkPool& pool)
{
    struct Item {
        std::uint64_t head;  // the key's first bytes, most significant first
        std::uint32_t index;
    };
    std::vector<std::string> keys(declarations.size());
    std::vector<Item> items(declarations.size());
    constexpr std::size_t Chunk = 4096;
    pool.ForEach((declarations.size() + Chunk - 1) / Chunk, [&](std::size_t chunk) {
        std::string shown;
        for (std::size_t i = chunk * Chunk; i < std::min(declarations.size(), (chunk + 1) * Chunk); ++i) {
            const Declaration& d = declarations[i];
            shown = d.name;
            if (!d.owner.empty()) {
                shown += ' ';
                shown += d.owner;
            }
            keys[i] = NaturalKey(shown);
            std::uint64_t head = 0;
            for (std::size_t k = 0; k < 8; ++k)
                head = (head << 8) | (k < keys[i].size() ? static_cast<unsigned char>(keys[i][k]) : 0u);
            items[i] = {head, static_cast<std::uint32_t>(i)};
        }
    });
    const auto less = [&](const Item& x, const Item& y) {
        if (x.head != y.head)
            return x.head < y.head;
        if (const int order = keys[x.index].compare(keys[y.index]); order != 0)
            return order < 0;
        return x.index < y.index;
    };
    // Sorted in slices on every thread, then merged pairwise.
    const std::size_t slices = std::clamp<std::size_t>(items.size() / 8192, 1, 64);
    std::vector<std::size_t> bounds(slices + 1);
    for (std::size_t k = 0; k <= slices; ++k)
        bounds[k] = items.size() * k / slices;
    pool.ForEach(slices, [&](std::size_t k) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[k]),
                  items.begin() + static_cast<std::ptrdiff_t>(bounds[k + 1]), less);
    });
    std::vector<Item> merged(items.size());
    while (bounds.size() > 2) {
        const std::size_t pairs = (bounds.size() - 1) / 2;
        pool.ForEach(pairs, [&](std::size_t k) {
            const auto at = [&](std::size_t b) { return static_cast<std::ptrdiff_t>(bounds[b]); };
            std::merge(items.begin() + at(2 * k), items.begin() + at(2 * k + 1), items.begin() + at(2 * k + 1),
                       items.begin() + at(2 * k + 2), merged.begin() + at(2 * k), less);
        });
        if ((bounds.size() - 1) % 2 != 0)
            std::copy(items.begin() + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]), items.end(),
                      merged.begin() + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]));
        items.swap(merged);
        std::vector<std::size_t> next;
        for (std::size_t b = 0; b < bounds.size(); b += 2)
            next.push_back(bounds[b]);
        if (next.back() != items.size())
            next.push_back(items.size());
        bounds = std::move(next);
    }
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t k = 0; k < items.size(); ++k)
        order[k] = items[k].index;
    return order;
}

// Gives the runs of equal ids among the declarations (by declaration, in
// their order) to mark(run).
template <class Mark>
void ForEqualIds(std::vector<std::uint32_t> declarations, const std::vector<std::string>& ids, Mark&& mark)
{
    std::stable_sort(declarations.begin(), declarations.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return ids[x] < ids[y]; });
    for (std::size_t k = 0; k < declarations.size();) {
        std::size_t end = k + 1;
        while (end < declarations.size() && ids[declarations[end]] == ids[declarations[k]])
            ++end;
        if (end - k > 1)
            mark(std::span<const std::uint32_t>(declarations.data() + k, end - k));
        k = end;
    }
}

// The letter a declaration is listed under: A to Z, "_" for the rest.
char InitialOf(std::string_view name)
{
    const char c = name.empty() ? '_' : name[0];
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return c;
    return '_';
}

}  // namespace

void SymbolIndex::TellApart(const std::vector<std::uint32_t>& same, const std::vector<Declaration>& declarations,
                            const std::vector<std::string>& places)
{
    ForEqualIds(same, idOf_, [&](std::span<const std::uint32_t> run) {
        for (const std::uint32_t d : run)
            (idOf_[d] += '@') += PlaceTag(places[static_cast<std::size_t>(declarations[d].file)]);
    });
    // Two places of one tag: the later ones numbered.
    ForEqualIds(same, idOf_, [&](std::span<const std::uint32_t> run) {
        for (std::size_t n = 1; n < run.size(); ++n)
            (idOf_[run[n]] += '-') += std::to_string(n + 1);
    });
}

std::string UnitNameOf(std::string_view place)
{
    const std::string_view name = place.substr(place.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string extension(name.substr(dot + 1));
    std::string unit(name.substr(0, dot));
    for (std::string* text : {&extension, &unit})
        for (char& c : *text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    return extension == "pas" || extension == "pp" || extension == "p" ? unit : std::string();
}

std::string ShownName(const Declaration& declaration)
{
    if (declaration.owner.empty())
        return declaration.name;
    return declaration.owner + "." + declaration.name;
}

SymbolIndex::SymbolIndex(const std::vector<std::string>& places, const std::vector<Declaration>& declarations,
                         WorkPool& pool)
    : order_(ListOrder(declarations, pool)), partOf_(declarations.size()), idOf_(declarations.size())
{
    std::size_t start = 0;
    int number = 0;  // of the part among its initial's
    const auto close = [&](std::size_t end) {
        if (end == start)
            return;
        const char initial = InitialOf(declarations[order_[start]].name);
        number = parts_.empty() || parts_.back().initial != initial ? 1 : number + 1;
        std::string name(1, initial);
        name += std::to_string(number);
        parts_.push_back({std::move(name), initial, start, end});
        start = end;
    };
    for (std::size_t k = 1; k < order_.size(); ++k) {
        const Declaration& d = declarations[order_[k]];
        const Declaration& before = declarations[order_[k - 1]];
        const std::size_t size = k - start;
        if (InitialOf(d.name) != InitialOf(before.name) || size >= MostInPart ||
            (size >= FewestInPart && !SameName(d.name, before.name) && Fnv(d.name) % CutSpread == 0))
            close(k);
    }
    close(order_.size());

    // An entry's id is its declaration's anchor, unless another entry of
    // the part has that anchor too (a name declared in two units). Entries
    // of one anchor are of one name and owner: they are among the entries
    // of one key, which follow each other.
    pool.ForEach(parts_.size(), [&](std::size_t p) {
        const SymbolPart& part = parts_[p];
        for (std::size_t group = part.begin; group < part.end;) {
            const Declaration& first = declarations[order_[group]];
            std::size_t end = group + 1;
            while (end < part.end && declarations[order_[end]].name == first.name &&
                   declarations[order_[end]].owner == first.owner)
                ++end;
            std::vector<std::uint32_t> same(order_.begin() + static_cast<std::ptrdiff_t>(group),
                                            order_.begin() + static_cast<std::ptrdiff_t>(end));
            for (const std::uint32_t d : same) {
                partOf_[d] = static_cast<std::uint32_t>(p);
                idOf_[d] = declarations[d].anchor;
            }
            if (same.size() > 1)
                TellApart(same, declarations, places);
            group = end;
        }
    });
}

std::string SymbolIndex::EntryAddress(std::size_t declaration) const
{
    std::string address(SymbolsFolder);
    address += '/';
    address += parts_[partOf_[declaration]].name;
    address += ".html#";
    AppendAddress(address, idOf_[declaration]);
    return address;
}

}  // namespace site
