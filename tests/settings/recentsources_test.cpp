/*
 * Checks the recent files list first in memory, where additions are ordered, capped and replayed
 * onto a list that another instance may have changed, and then through the user's store file. The
 * store tests need the private store fixture; the list tests touch no file.
 */
#include <gtest/gtest.h>

#include "privatestore.h"
#include "settings/recentsources.h"
#include "settings/userstore.h"

namespace {

TEST(RecentSources, NewestFirstOnceAndAtMostTen)
{
    RecentSources recent;
    // Adding 0 to 11 leaves 11 down to 2. Adding 5 again then moves it to the front without
    // pushing another entry out.
    for (int i = 0; i < 12; ++i)
        recent.Add(QStringLiteral("/src/%1.pas").arg(i));
    recent.Add(QStringLiteral("/src/5.pas"));
    ASSERT_EQ(recent.Files().size(), RecentSources::Limit);
    EXPECT_EQ(recent.Files()[0], "/src/5.pas");
    EXPECT_EQ(recent.Files()[1], "/src/11.pas");
    EXPECT_EQ(recent.Files().count("/src/5.pas"), 1);
    EXPECT_FALSE(recent.Files().contains("/src/1.pas"));
}

TEST(RecentSources, MergeAppliesOurChangesToTheStoredList)
{
    RecentSources recent;
    recent.Load({"/a.pas", "/b.pas"});
    // Loading is not a change of ours, so there is nothing to merge yet.
    EXPECT_FALSE(recent.Pending());
    recent.Add("/c.pas");
    EXPECT_TRUE(recent.Pending());
    // Another instance added /x.pas meanwhile.
    EXPECT_EQ(recent.Merge({"/x.pas", "/a.pas", "/b.pas"}), (QStringList{"/c.pas", "/x.pas", "/a.pas", "/b.pas"}));
    EXPECT_FALSE(recent.Pending());
    // With no change pending the stored list wins outright, and even our earlier /c.pas is gone.
    EXPECT_EQ(recent.Merge({"/y.pas"}), QStringList{"/y.pas"});

    // A pending clear drops the stored entries at the merge; only what was added after it remains.
    recent.Clear();
    recent.Add("/d.pas");
    EXPECT_EQ(recent.Merge({"/y.pas", "/z.pas"}), QStringList{"/d.pas"});
}

using RecentStore = PrivateStoreTest;

TEST_F(RecentStore, IsAListInSectionRecentAndOneTextReadsAsOne)
{
    {
        const auto settings = OpenUserSettings();
        // The comma inside the first name must not split it into two entries.
        SaveRecentSources(*settings, {"/a, b.pas", "/c.pas"});
        FlushSettings(*settings);
        EXPECT_EQ(LoadRecentSources(*settings), (QStringList{"/a, b.pas", "/c.pas"}));
    }
    // A lone value in an INI file carries no sign of being a list, yet must load as a list of one.
    writeStore("[Recent]\nFiles=/only.pas\n");
    const auto settings = OpenUserSettings();
    EXPECT_EQ(LoadRecentSources(*settings), QStringList{"/only.pas"});
}

}  // namespace
