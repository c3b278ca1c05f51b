// A 4 x 4 grid of the sixteen standard colours with one foreground selection,
// which the user moves by mouse or arrow keys and the program by
// SetForegroundIndex.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QColor>
#include <QWidget>

#include "tessivohtml.h"

class TColorGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int Columns = 4;
    static constexpr int CellCount = 16;
    // Cell order, row by row: the platform palette's order.
    static constexpr std::array<TColor, CellCount> Colors = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
        0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    static constexpr std::array<std::string_view, CellCount> ColorNames = {
        "Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal",    "Gray",
        "Silver", "Red",   "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White",
    };

    explicit TColorGrid(QWidget* parent = nullptr);

    // The cell holding the colour, or -1.
    static int ColorToIndex(TColor color);
    static QColor ToQColor(TColor color);

    // -1 shows no selection. Emits changed() when the index differs from the
    // current one, whoever moves it. Throws std::out_of_range outside -1..15.
    void SetForegroundIndex(int index);
    int ForegroundIndex() const { return m_foreground; }
    // The selected cell's colour; none while no cell is selected.
    std::optional<TColor> GetForegroundColor() const;

    // Off hides the selection and ignores the user's clicks and keys; the index
    // is kept and the program can still move it.
    void EnableForeground(bool enabled);
    bool ForegroundEnabled() const { return m_foregroundEnabled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect cellRect(int index) const;
    int cellAt(QPoint position) const;

    int m_foreground = 0;
    bool m_foregroundEnabled = true;
};
