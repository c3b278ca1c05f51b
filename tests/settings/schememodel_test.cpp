#include <QSignalSpy>
#include <gtest/gtest.h>

#include "settings/scheme.h"
#include "settings/schememodel.h"

// The keeper saves on changed() and the page redraws on loaded(): a load must
// not read as an edit, an edit that changes nothing must not start a save,
// and the background a conversion clears is no edit either.
TEST(SchemeModel, SaysChangedOnlyForEditsThatChangeSomething)
{
    SchemeModel model;
    QSignalSpy changed(&model, &SchemeModel::changed);
    QSignalSpy loaded(&model, &SchemeModel::loaded);

    model.load(SpeedSettingTables[1], 1);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.values().table, SpeedSettingTables[1]);
    EXPECT_EQ(model.values().speedSetting, 1);

    const TColor same = model.editor().Element(ekComment).Color;
    EXPECT_FALSE(model.edit([&](SchemeEditor& editor) { return editor.SetColor(ekComment, same); }));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.edit([&](SchemeEditor& editor) { return editor.SetStyle(ekWhitespace, esBold, true); }));
    EXPECT_EQ(changed.count(), 1);

    EXPECT_TRUE(model.clearBackgroundStyles());
    EXPECT_FALSE(model.clearBackgroundStyles());
    EXPECT_EQ(model.editor().Element(ekWhitespace).Styles, 0);
    EXPECT_EQ(changed.count(), 1);
}
