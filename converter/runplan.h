// What a run builds from its element table and output options before its
// first byte: the writer's tables and the page texts that follow from the
// pair alone. Internal to the converter library.
#pragma once

#include <optional>
#include <string>

#include "classicwriter.h"
#include "html5writer.h"

struct TRunPlan {
    TRunPlan(const TElementTable& table, const TOutputOptions& options);

    // Whether a run with this pair gets what this plan holds. The style
    // sheet's address is left out: only the page's link shows it, and a
    // batch gives the pages of every folder their own.
    bool BuiltFrom(const TElementTable& table, const TOutputOptions& options) const;

    TElementTable Table;
    TOutputOptions Options;  // with "-" for any StylesheetHref
    std::optional<TClassicTables> Classic;
    std::optional<THtml5Tables> Html5;
};
