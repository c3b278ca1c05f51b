/*
 * Draws a grid of colour cells and lets the user pick one by left click, arrow keys, Home or End.
 * The mouse and key handlers work out a cell index and pass it to SetForegroundIndex, which stores
 * it, repaints and emits changed(). cellRect turns an index into pixels for painting, and cellAt
 * turns a click into an index. While the foreground is disabled, presses and keys go to the base
 * class instead.
 */
#include "colorgrid.h"

#include <stdexcept>
#include <string>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// 16 / 4 gives 4. The division drops a remainder, so CellCount must stay a multiple of Columns.
constexpr int Rows = TColorGrid::CellCount / TColorGrid::Columns;

// Black on light cells, white on dark ones, so the marker shows on every cell.
QColor contrastTo(const QColor& color)
{
    // The weights add up to 1000, so the sum is a brightness of 0 to 255 times 1000. Pure green
    // gives 149685 and a black marker, pure red 76245 and a white one.
    return color.red() * 299 + color.green() * 587 + color.blue() * 114 >= 128'000 ? Qt::black : Qt::white;
}

QString ColorName(TColor color)
{
    return QString::fromStdString(ColorToHTML(color));
}

}  // namespace

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Color"));
    // Describes the initial cell; SetForegroundIndex keeps the description in step from then on.
    setAccessibleDescription(ColorName(StandardColors[m_foreground]));
}

int TColorGrid::ColorToIndex(TColor color)
{
    for (int i = 0; i < CellCount; ++i) {
        if (StandardColors[i] == color)
            return i;
    }
    return -1;
}

QColor TColorGrid::ToQColor(TColor color)
{
    // Red sits in the lowest byte: 0x808000 becomes red 0, green 128, blue 128.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void TColorGrid::SetForegroundIndex(int index)
{
    if (index < -1 || index >= CellCount)
        throw std::out_of_range("Colour grid cell out of range: " + std::to_string(index));
    if (index == m_foreground)
        return;
    // The index is stored before changed() goes out, so a slot that asks for the colour gets the
    // new one.
    m_foreground = index;
    setAccessibleDescription(index < 0 ? QString() : ColorName(StandardColors[index]));
    update();
    emit changed();
}

std::optional<TColor> TColorGrid::GetForegroundColor() const
{
    if (m_foreground < 0)
        return std::nullopt;
    return StandardColors[m_foreground];
}

void TColorGrid::EnableForeground(bool enabled)
{
    if (enabled == m_foregroundEnabled)
        return;
    m_foregroundEnabled = enabled;
    update();
}

QSize TColorGrid::sizeHint() const
{
    return {120, 108};
}

QSize TColorGrid::minimumSizeHint() const
{
    return {Columns * 12, Rows * 12};
}

QRect TColorGrid::cellRect(int index) const
{
    // Index 6 is row 1, column 2. In a grid 50 pixels wide the column edges are 0, 12, 25, 37 and
    // 50, so that cell spans x 25 to 36.
    const int row = index / Columns;
    const int column = index % Columns;
    // Edges computed from the whole size, so the cells fill it without a gap.
    const int left = column * width() / Columns;
    const int top = row * height() / Rows;
    const int right = (column + 1) * width() / Columns;
    const int bottom = (row + 1) * height() / Rows;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int TColorGrid::cellAt(QPoint position) const
{
    if (!rect().contains(position))
        return -1;
    const int column = std::min(position.x() * Columns / std::max(width(), 1), Columns - 1);
    const int row = std::min(position.y() * Rows / std::max(height(), 1), Rows - 1);
    return row * Columns + column;
}

void TColorGrid::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const QColor lineColor = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Dark);
    for (int i = 0; i < CellCount; ++i) {
        const QRect cell = cellRect(i);
        painter.fillRect(cell, ToQColor(StandardColors[i]));
        painter.setPen(lineColor);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // shrinking.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }

    const bool showSelection = m_foregroundEnabled && m_foreground >= 0;
    if (showSelection) {
        const QRect cell = cellRect(m_foreground);
        const QColor mark = contrastTo(ToQColor(StandardColors[m_foreground]));
        painter.setPen(QPen(mark, 2));
        painter.drawRect(cell.adjusted(2, 2, -2, -2));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(cell, Qt::AlignCenter, QStringLiteral("FG"));
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Sits inside the selection mark, or runs round the whole grid when no selection shows.
        option.rect = showSelection ? cellRect(m_foreground).adjusted(4, 4, -4, -4) : rect().adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

void TColorGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_foregroundEnabled) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int cell = cellAt(event->position().toPoint());
    // The -1 of a miss must not be passed on, as it would clear the selection.
    if (cell >= 0)
        SetForegroundIndex(cell);
    event->accept();
}

void TColorGrid::keyPressEvent(QKeyEvent* event)
{
    if (!m_foregroundEnabled) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Without a selection the move is reckoned from cell 0, as -1 has no row or column.
    const int current = std::max(m_foreground, 0);
    int row = current / Columns;
    int column = current % Columns;
    switch (event->key()) {
    case Qt::Key_Left:
        column = std::max(column - 1, 0);
        break;
    case Qt::Key_Right:
        // Moves stop at the edge instead of wrapping: Right on cell 3 stays on 3.
        column = std::min(column + 1, Columns - 1);
        break;
    case Qt::Key_Up:
        row = std::max(row - 1, 0);
        break;
    case Qt::Key_Down:
        row = std::min(row + 1, Rows - 1);
        break;
    case Qt::Key_Home:
        row = column = 0;
        break;
    case Qt::Key_End:
        row = Rows - 1;
        column = Columns - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Home and End name a fixed cell, so they need no selection to start from.
    const bool arrow = event->key() != Qt::Key_Home && event->key() != Qt::Key_End;
    // With no cell selected, an arrow key selects the first cell.
    SetForegroundIndex(m_foreground < 0 && arrow ? 0 : row * Columns + column);
    event->accept();
}
