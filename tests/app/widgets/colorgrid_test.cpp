/*
 * Checks the colour grid first against its table of sixteen colours, then as a shown widget that
 * is driven by the program, the mouse and the keyboard. Two positions run through the tests: the
 * picked index, where -1 means none and a change raises the changed signal, and the cell the
 * keyboard is on, which the keys move without a signal. The fixture shows the grid and counts its
 * signals, so a test that prepares a state clears the count before it measures. What is drawn is
 * checked on grabbed pictures.
 */
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/widgets/colorgrid.h"

namespace {

TEST(ColorGridColors, AreTheStandardSixteenInPaletteOrder)
{
    struct Cell {
        const char* name;
        TColor color;
    };
    const Cell cells[] = {
        {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
    };
    // cells must have a row for each index below CellCount, as the loop reads it without another
    // bound. Each row is checked both ways, index to colour and colour to index.
    for (int i = 0; i < ColorGrid::CellCount; ++i) {
        EXPECT_EQ(ColorToHTML(StandardColors[i]), cells[i].name);
        EXPECT_EQ(StandardColors[i], cells[i].color) << cells[i].name;
        EXPECT_EQ(ColorGrid::ColorToIndex(cells[i].color), i) << cells[i].name;
    }
    EXPECT_EQ(ColorGrid::ColorToIndex(0x123456), -1);
    EXPECT_EQ(ColorGrid::ColorToIndex(-2147483633), -1);
    // The low byte is red and the high one blue, so 0x0000FF becomes (255, 0, 0) and 0x800000
    // becomes (0, 0, 128).
    EXPECT_EQ(ColorGrid::ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorGrid::ToQColor(0x800000), QColor(0, 0, 128));
}

class ColorGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(grid.sizeHint());
        grid.show();
        // A failed ASSERT in the set-up skips the test's body, so no test clicks on a window that
        // is not up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    QPoint centreOf(int index) const
    {
        // At the hinted 120 x 108 a cell is 30 x 27: index 9 is column 1, row 2, with its centre
        // at 45, 67.
        const int w = grid.width() / ColorGrid::Columns;
        const int h = grid.height() / 4;
        return {(index % ColorGrid::Columns) * w + w / 2, (index / ColorGrid::Columns) * h + h / 2};
    }

    ColorGrid grid;
    // Must stay below grid, whose address it takes: members are built in this order and destroyed
    // in reverse.
    QSignalSpy changes{&grid, &ColorGrid::changed};
};

TEST_F(ColorGridTest, ProgramMovesRaiseChangedOnlyWhenTheIndexChanges)
{
    EXPECT_EQ(grid.sizeHint(), QSize(120, 108));

    grid.SetForegroundIndex(12);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(grid.ForegroundIndex(), 12);
    EXPECT_EQ(grid.GetForegroundColor(), 0xFF0000);

    grid.SetForegroundIndex(12);
    EXPECT_EQ(changes.count(), 1);

    grid.SetForegroundIndex(-1);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(grid.GetForegroundColor(), std::nullopt);

    // 16 is one past the last cell and -2 one below the value for no selection; a refused index
    // leaves the old one, here -1, in place.
    EXPECT_THROW(grid.SetForegroundIndex(16), std::out_of_range);
    EXPECT_THROW(grid.SetForegroundIndex(-2), std::out_of_range);
    EXPECT_EQ(grid.ForegroundIndex(), -1);
}

TEST_F(ColorGridTest, ClickSelectsTheCellUnderTheMouse)
{
    QTest::mouseClick(&grid, Qt::LeftButton, {}, centreOf(9));
    EXPECT_EQ(grid.ForegroundIndex(), 9);
    EXPECT_EQ(grid.GetForegroundColor(), 0x0000FF);
    EXPECT_EQ(changes.count(), 1);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, centreOf(15));
    EXPECT_EQ(grid.ForegroundIndex(), 15);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(ColorGridTest, ArrowKeysMoveTheCellAndSpacePicksIt)
{
    grid.setFocus();
    grid.SetForegroundIndex(5);
    // The move to 5 raised changed once; only what the keys raise is counted from here.
    changes.clear();
    struct Step {
        Qt::Key key;
        int expected;
    };
    const Step steps[] = {
        {Qt::Key_Right, 6}, {Qt::Key_Down, 10}, {Qt::Key_Left, 9},   {Qt::Key_Up, 5},
        {Qt::Key_Up, 1},    {Qt::Key_Up, 1},    {Qt::Key_Left, 0},   {Qt::Key_Left, 0},
        {Qt::Key_End, 15},  {Qt::Key_Right, 15}, {Qt::Key_Down, 15}, {Qt::Key_Home, 0},
    };
    // Movement stops at the edges and does not wrap: Up from 1 stays on 1, Left from 0 on 0, and
    // Right or Down from 15 on 15.
    for (const Step& step : steps) {
        QTest::keyClick(&grid, step.key);
        EXPECT_EQ(grid.CurrentIndex(), step.expected) << QTest::toString(step.key);
    }
    // Moving picks nothing; Space and Enter pick the cell the keyboard is on.
    EXPECT_EQ(grid.ForegroundIndex(), 5);
    EXPECT_EQ(changes.count(), 0);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.ForegroundIndex(), 0);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.ForegroundIndex(), 1);
    EXPECT_EQ(changes.count(), 2);
    // The program's move takes the keyboard's cell along.
    grid.SetForegroundIndex(12);
    EXPECT_EQ(grid.CurrentIndex(), 12);
    EXPECT_EQ(ColorGrid::CellName(12), "Blue");
}

TEST_F(ColorGridTest, DisabledForegroundHidesTheSelectionAndBlocksTheUser)
{
    // The pictures compare the selection; the keyboard's ring stays out of them.
    grid.clearFocus();
    grid.SetForegroundIndex(3);
    const QImage shown = grid.grab().toImage();
    changes.clear();

    grid.EnableForeground(false);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, centreOf(7));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.ForegroundIndex(), 3);
    EXPECT_EQ(changes.count(), 0);
    // The ring must go again before the picture, or it alone could make the two differ.
    grid.clearFocus();
    const QImage hidden = grid.grab().toImage();
    EXPECT_NE(hidden, shown);

    // The program still moves it while hidden, and it shows on the kept index.
    grid.SetForegroundIndex(-1);
    EXPECT_EQ(changes.count(), 1);
    // With no index or with 3 the hidden grid looks the same, so the picture gives nothing away.
    EXPECT_EQ(grid.grab().toImage(), hidden);
    grid.SetForegroundIndex(3);
    grid.EnableForeground(true);
    EXPECT_EQ(grid.grab().toImage(), shown);
}

// The contrast ratio of two colours, as the web's accessibility guidelines
// measure it: 1 for equal colours, 21 for black and white.
double ContrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps black from a division by zero: black and white give 1.05 / 0.05 = 21. Taking
    // the larger first makes the order of the arguments irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(ColorGridTest, TheKeyboardsCellStandsOutOnEveryColour)
{
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }));
    const int w = grid.width() / ColorGrid::Columns;
    const int h = grid.height() / 4;
    for (int index = 0; index < ColorGrid::CellCount; ++index) {
        SCOPED_TRACE(index);
        // The keyboard's cell without the selection's marker on it.
        grid.SetForegroundIndex(index);
        // Clearing the selection must leave the keyboard's cell on index, or the pixels below
        // would be read from a cell without the ring.
        grid.SetForegroundIndex(-1);
        const QImage image = grid.grab().toImage();
        const QPoint topLeft((index % ColorGrid::Columns) * w, (index / ColorGrid::Columns) * h);
        const QColor cell = ColorGrid::ToQColor(StandardColors[std::size_t(index)]);
        // Along the inner line a third of the pixels or more stand out from
        // the cell as large text must from its background (3:1).
        int strong = 0;
        // With w = 30 this reads x = 4 to 25, 22 pixels on the row y = 4, and (30 - 8) / 3 asks
        // for at least 7 of them.
        for (int x = 4; x < w - 4; ++x)
            strong += ContrastRatio(image.pixelColor(topLeft + QPoint(x, 4)), cell) >= 3;
        EXPECT_GE(strong, (w - 8) / 3);
    }
}

}  // namespace
