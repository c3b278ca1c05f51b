// The symbol index's plan: every declaration of the tree in the index's
// order (A to Z by name, then owner), cut into parts small enough to open
// at once (by initial, and a large initial further), and each entry's id on
// its part's page. The same tree gives the same parts; a change in one unit
// moves only the cuts near its names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xref.h"

namespace site {

class WorkPool;

// Where the index's files go, beside the root index: its page, and the
// folder of its parts and their data.
inline constexpr std::string_view SymbolsPageName = "symbols.html";
inline constexpr std::string_view SymbolsFolder = "symbols";

struct SymbolPart {
    std::string name;  // "T3": its initial and its number among the initial's parts
    char initial = 'A';
    std::size_t begin = 0;  // its entries, in the index's order
    std::size_t end = 0;
};

class SymbolIndex {
public:
    SymbolIndex() = default;
    // places: each file's place in the site, as the declarations count files.
    // The index is made on the pool's threads.
    SymbolIndex(const std::vector<std::string>& places, const std::vector<Declaration>& declarations, WorkPool& pool);

    // The declarations in the index's order.
    const std::vector<std::uint32_t>& Order() const { return order_; }
    const std::vector<SymbolPart>& Parts() const { return parts_; }
    // The part of a declaration, and its entry's id on the part's page.
    std::size_t PartOf(std::size_t declaration) const { return partOf_[declaration]; }
    const std::string& IdOf(std::size_t declaration) const { return idOf_[declaration]; }
    // "symbols/T3.html#TStrings": the entry's address from the site's root.
    std::string EntryAddress(std::size_t declaration) const;

private:
    // Ids for entries of one anchor in one part: "TPoint@x1y2z3", by the
    // place of the declaration's file.
    void TellApart(const std::vector<std::uint32_t>& same, const std::vector<Declaration>& declarations,
                   const std::vector<std::string>& places);

    std::vector<std::uint32_t> order_;
    std::vector<SymbolPart> parts_;
    std::vector<std::uint32_t> partOf_;
    std::vector<std::string> idOf_;
};

// The unit a place's file holds, by its name ("lib/Lib.Strings.pas" holds
// "lib.strings"): in lower case, as Pascal compares names; empty for a file
// that is no unit's (an include file, a program).
std::string UnitNameOf(std::string_view place);

// A declaration as the index shows it: "Owner.Name", or "Name".
std::string ShownName(const Declaration& declaration);

}  // namespace site
