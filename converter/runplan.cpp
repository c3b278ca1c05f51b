#include "runplan.h"

#include <utility>

namespace {

// The style sheet's address goes: only whether there is one stays.
TOutputOptions WithoutHref(TOutputOptions options)
{
    if (!options.StylesheetHref.empty())
        options.StylesheetHref = "-";
    return options;
}

}  // namespace

TRunPlan::TRunPlan(const TElementTable& table, const TOutputOptions& options)
    : Table(table), Options(WithoutHref(options))
{
    if (Options.Format == TOutputFormat::Classic)
        Classic.emplace(Table, KindsOf(Options.Reading));
    else if (Options.Format != TOutputFormat::Tokens)
        Html5.emplace(Table, Options);
}

bool TRunPlan::BuiltFrom(const TElementTable& table, const TOutputOptions& options) const
{
    if (table != Table)
        return false;
    // Comparing whole options keeps an option added later from being missed.
    return WithoutHref(options) == Options;
}
