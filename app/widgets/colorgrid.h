// A 4 x 4 grid of the sixteen standard colours with one foreground selection.
// The user picks a cell by mouse, or moves the keyboard's cell with the arrow
// keys and picks it with Space or Enter; the program moves the selection with
// SetForegroundIndex. Screen readers see a list of sixteen named colours.
#pragma once

#include <array>
#include <optional>

#include <QColor>
#include <QString>
#include <QWidget>

#include "converter/tessivohtml.h"

// The sixteen standard colours in the platform palette's order, row by row as
// the grid shows them. Their English names are the ones the classic page
// writes (ColorToHTML: "Navy").
inline constexpr std::array<TColor, 16> StandardColors = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

class ColorGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int Columns = 4;
    // One cell per standard colour, in StandardColors' order, row by row.
    static constexpr int CellCount = int(StandardColors.size());

    explicit ColorGrid(QWidget* parent = nullptr);

    // The cell holding the colour, or -1.
    static int ColorToIndex(TColor color);
    static QColor ToQColor(TColor color);
    // The cell's colour name in the user's language.
    static QString CellName(int index);

    // -1 shows no selection. Emits changed() when the index differs from the
    // current one, whoever moves it. Throws std::out_of_range outside -1..15.
    void SetForegroundIndex(int index);
    int ForegroundIndex() const { return foreground_; }
    // The selected cell's colour; none while no cell is selected.
    std::optional<TColor> GetForegroundColor() const;

    // Off hides the selection and ignores the user's clicks and keys; the index
    // is kept and the program can still move it.
    void EnableForeground(bool enabled);
    bool ForegroundEnabled() const { return foregroundEnabled_; }

    // The cell the keyboard is on (follows the selection when the program moves it).
    int CurrentIndex() const { return current_; }
    // The user's pick of a cell, as a click or Space on it does.
    void Pick(int index);

    QRect cellRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int cellAt(QPoint position) const;
    void setCurrent(int index);

    int foreground_ = 0;
    int current_ = 0;
    bool foregroundEnabled_ = true;
};
