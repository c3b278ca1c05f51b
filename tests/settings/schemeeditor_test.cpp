/*
 * Drives a SchemeEditor through edits, undo and redo and checks the element table, the speed
 * setting and the history after them. An edit returns true and adds a step when it changes
 * something, and false without a step when it does not. Undo restores the table together with the
 * speed setting, where -1 stands for a table that is no built-in scheme. UndoEdit tells which edit
 * the next Undo would take back, so the tests read it before they call Undo.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "settings/scheme.h"
#include "settings/schemeeditor.h"

namespace {

TEST(SchemeEditor, EveryEditIsOneStepBackAndForth)
{
    SchemeEditor editor;
    const TElementTable start = editor.Table();
    EXPECT_FALSE(editor.CanUndo());

    EXPECT_TRUE(editor.SetStyle(ekComment, esBold, true));
    EXPECT_TRUE(editor.SetColor(ekString, 0x0000FF));
    EXPECT_TRUE(editor.SetUseDefaultColor(ekString, true));
    EXPECT_TRUE(editor.ApplySpeedSetting(2));
    EXPECT_EQ(editor.Table(), SpeedSettingTables[2]);
    EXPECT_EQ(editor.SpeedSetting(), 2);

    // Newest first, the reverse of the order in which the four edits were made above.
    const SchemeEdit expected[] = {SchemeEdit::SpeedSetting, SchemeEdit::DefaultColor, SchemeEdit::Color,
                                   SchemeEdit::Bold};
    for (SchemeEdit edit : expected) {
        ASSERT_TRUE(editor.CanUndo());
        EXPECT_EQ(editor.UndoEdit(), edit);
        editor.Undo();
    }
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.Table(), start);
    // The speed setting went from 0 to 2 with the last edit and has to come back along with the
    // table.
    EXPECT_EQ(editor.SpeedSetting(), 0);
    for (int i = 0; i < 4; ++i)
        editor.Redo();
    EXPECT_EQ(editor.Table(), SpeedSettingTables[2]);
    EXPECT_FALSE(editor.CanRedo());

    // A new edit after an undo drops what could be redone.
    editor.Undo();
    EXPECT_TRUE(editor.CanRedo());
    editor.SetStyle(ekNumber, esItalic, true);
    EXPECT_FALSE(editor.CanRedo());
}

TEST(SchemeEditor, AUsersSchemeIsOneStepAndShowsNoBuiltInOne)
{
    SchemeEditor editor;
    const TElementTable start = editor.Table();
    TElementTable own = SpeedSettingTables[3];
    // One changed colour is enough to make the table differ from built-in scheme 3, so the setting
    // shown is -1 and not 3.
    own[ekComment].Color = 0x123456;
    EXPECT_TRUE(editor.ApplyScheme(own));
    EXPECT_EQ(editor.Table(), own);
    EXPECT_EQ(editor.SpeedSetting(), -1);
    EXPECT_EQ(editor.UndoEdit(), SchemeEdit::Scheme);
    EXPECT_FALSE(editor.ApplyScheme(own));
    editor.Undo();
    EXPECT_EQ(editor.Table(), start);
    EXPECT_EQ(editor.SpeedSetting(), 0);
}

TEST(SchemeEditor, EditsFollowTheEnginesRules)
{
    SchemeEditor editor;
    editor.Reset(SpeedSettingTables[0], 0);
    // A colour that differs clears the use-default flag; the same one does not.
    ASSERT_TRUE(editor.Element(ekNumber).UseDefaultColor);
    // The return value is false as well, because setting the colour the element already has is no
    // edit.
    EXPECT_FALSE(editor.SetColor(ekNumber, editor.Element(ekNumber).Color));
    EXPECT_TRUE(editor.Element(ekNumber).UseDefaultColor);
    EXPECT_TRUE(editor.SetColor(ekNumber, 0x00FF00));
    EXPECT_FALSE(editor.Element(ekNumber).UseDefaultColor);
    // Clearing one attribute leaves the others.
    editor.SetStyle(ekComment, esBold, true);
    editor.SetStyle(ekComment, esItalic, false);
    // The comment is italic in table 0, so adding bold and then taking italic away leaves bold
    // alone.
    EXPECT_EQ(editor.Element(ekComment).Styles, esBold);
    // Nothing changed, no step.
    const auto before = editor.UndoEdit();
    EXPECT_FALSE(editor.SetStyle(ekComment, esBold, true));
    EXPECT_EQ(editor.UndoEdit(), before);
    // The built-in schemes are numbered 0 to 3; 4 and -1 are the nearest values outside that
    // range.
    EXPECT_THROW(editor.ApplySpeedSetting(4), std::out_of_range);
    EXPECT_THROW(editor.ApplySpeedSetting(-1), std::out_of_range);

    // The page background's attributes go as a conversion takes the table,
    // without a step; a reset forgets the history.
    editor.SetStyle(ekWhitespace, esBold, true);
    editor.ClearBackgroundStyles();
    EXPECT_EQ(editor.Element(ekWhitespace).Styles, 0);
    EXPECT_EQ(editor.UndoEdit(), SchemeEdit::Bold);
    editor.Reset(SpeedSettingTables[3], -1);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.SpeedSetting(), -1);
}

TEST(SchemeEditor, KeepsALimitedHistory)
{
    SchemeEditor editor;
    // Bold goes on for even i and off for odd i, starting from a comment that is not bold. Each
    // call therefore changes the table and adds a step; repeating one value would add none and the
    // limit would not be reached. Of the HistoryLimit + 5 steps made, five must have been dropped.
    for (std::size_t i = 0; i < SchemeEditor::HistoryLimit + 5; ++i)
        editor.SetStyle(ekComment, esBold, i % 2 == 0);
    std::size_t steps = 0;
    while (editor.CanUndo()) {
        editor.Undo();
        ++steps;
    }
    EXPECT_EQ(steps, SchemeEditor::HistoryLimit);
}

}  // namespace
