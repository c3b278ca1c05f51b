// Compares two converters' element tables entry by entry.
#pragma once

#include <gtest/gtest.h>

#include "converter/tessivohtml.h"

// The EXPECT checks carry on after a mismatch, so one call reports each differing colour,
// use-default flag and style together with the index of its element.
inline void expectSameTable(const TTessivoHTML& actual, const TTessivoHTML& expected)
{
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        EXPECT_EQ(actual.ElementColor(kind), expected.ElementColor(kind)) << "element " << k;
        EXPECT_EQ(actual.UseDefaultColor(kind), expected.UseDefaultColor(kind)) << "element " << k;
        EXPECT_EQ(actual.ElementStyle(kind), expected.ElementStyle(kind)) << "element " << k;
    }
}
