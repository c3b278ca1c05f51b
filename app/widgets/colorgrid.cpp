/*
 * Draws sixteen colour cells and turns clicks, keys and assistive actions into one foreground
 * selection. A mouse press, a key and a screen reader's action all end in Pick, which checks the
 * index and then moves the keyboard's cell and the selection; SetForegroundIndex is the program's
 * way in and has the last step, changed(). Two indexes are kept apart: foreground_ may be -1,
 * while current_ has to stay a real cell because painting looks its colour up. cellRect is the one
 * source of cell geometry for painting and for the accessible objects, which hold no state of
 * their own and ask the grid each time.
 */
#include "colorgrid.h"

#include <array>
#include <stdexcept>
#include <string>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStylePainter>

namespace {

// 16 cells in 4 columns give 4 rows; a cell count that is no multiple of Columns would lose its
// last, partly filled row here.
constexpr int Rows = ColorGrid::CellCount / ColorGrid::Columns;

// The names of StandardColors, for the translation tools.
[[maybe_unused]] constexpr const char* ColorNames[] = {
    QT_TRANSLATE_NOOP("ColorGrid", "Black"),  QT_TRANSLATE_NOOP("ColorGrid", "Maroon"),
    QT_TRANSLATE_NOOP("ColorGrid", "Green"),  QT_TRANSLATE_NOOP("ColorGrid", "Olive"),
    QT_TRANSLATE_NOOP("ColorGrid", "Navy"),   QT_TRANSLATE_NOOP("ColorGrid", "Purple"),
    QT_TRANSLATE_NOOP("ColorGrid", "Teal"),   QT_TRANSLATE_NOOP("ColorGrid", "Gray"),
    QT_TRANSLATE_NOOP("ColorGrid", "Silver"), QT_TRANSLATE_NOOP("ColorGrid", "Red"),
    QT_TRANSLATE_NOOP("ColorGrid", "Lime"),   QT_TRANSLATE_NOOP("ColorGrid", "Yellow"),
    QT_TRANSLATE_NOOP("ColorGrid", "Blue"),   QT_TRANSLATE_NOOP("ColorGrid", "Fuchsia"),
    QT_TRANSLATE_NOOP("ColorGrid", "Aqua"),   QT_TRANSLATE_NOOP("ColorGrid", "White"),
};

// Black on light cells, white on dark ones, so the marker shows on every cell.
QColor contrastTo(const QColor& color)
{
    // The weights add up to 1000, so the sum is a brightness from 0 to 255,000 and the limit lies
    // at 128. Lime (0, 255, 0) gives 149,685 and a black mark, red (255, 0, 0) gives 76,245 and a
    // white one; gray (128, 128, 128) hits 128,000 exactly and counts as light.
    return color.red() * 299 + color.green() * 587 + color.blue() * 114 >= 128'000 ? Qt::black : Qt::white;
}

// One cell for assistive technology: a list item named by its colour, selected
// when it is the foreground, focused when the keyboard is on it; its action
// picks it.
class ColorCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ColorCellAccessible(ColorGrid* grid, int index) : grid_(grid), index_(index) {}

    // An assistive client may still hold the cell after the grid is destroyed; the QPointer is
    // null by then, which is why the methods below test it before use.
    bool isValid() const override { return !grid_.isNull(); }
    // A cell is only a painted area with no QObject behind it, so it is known to Qt by its
    // registered id alone.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? ColorGrid::CellName(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!grid_)
            return {};
        // Screen readers work in screen coordinates, so the corner is mapped; the size is the same
        // in both systems.
        const QRect cell = grid_->cellRect(index_);
        return QRect(grid_->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!grid_)
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = grid_->ForegroundEnabled() && grid_->ForegroundIndex() == index_;
        s.focused = grid_->hasFocus() && grid_->CurrentIndex() == index_;
        // With the foreground off Pick ignores every request, so the cell is reported as disabled
        // even while the grid itself is enabled.
        s.disabled = !grid_->isEnabled() || !grid_->ForegroundEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the second base class, so its address differs from this. The
        // caller turns the void pointer straight back into that interface, which works only if the
        // cast to it has been made here.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Goes through Pick, so the action obeys the same conditions as a click and does nothing
        // while the foreground is off.
        if (grid_ && name == pressAction())
            grid_->Pick(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Space")}; }

private:
    QPointer<ColorGrid> grid_;
    int index_;
};

// Presents the grid as a list whose children are made on demand. Each cell is registered with Qt
// at its first request and afterwards found again by its id, so repeated requests yield the same
// object.
class ColorGridAccessible : public QAccessibleWidget {
public:
    explicit ColorGridAccessible(QWidget* grid) : QAccessibleWidget(grid, QAccessible::List) { cells_.fill(0); }
    ~ColorGridAccessible() override
    {
        // The cells are registered by id and belong to no QObject whose end would remove them, so
        // they are released here; an id of 0 marks a cell that was never asked for.
        for (const QAccessible::Id id : cells_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return ColorGrid::CellCount; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= ColorGrid::CellCount)
            return nullptr;
        if (!cells_[index])
            cells_[index] = QAccessible::registerAccessibleInterface(
                new ColorCellAccessible(static_cast<ColorGrid*>(widget()), index));
        return QAccessible::accessibleInterface(cells_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Looks only at cells already made: a pointer to any other cell cannot exist, and the
        // search creates none.
        for (int i = 0; i < ColorGrid::CellCount; ++i)
            if (cells_[i] && QAccessible::accessibleInterface(cells_[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto* grid = static_cast<const ColorGrid*>(widget());
        // x and y are screen coordinates, while cellRect answers in the grid's own.
        const QPoint local = grid->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < ColorGrid::CellCount; ++i)
            if (grid->cellRect(i).contains(local))
                return child(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const auto* grid = static_cast<const ColorGrid*>(widget());
        return grid->hasFocus() ? child(grid->CurrentIndex()) : nullptr;
    }

private:
    // Mutable because child() is const in Qt's interface, yet fills in the ids as cells are
    // requested.
    mutable std::array<QAccessible::Id, ColorGrid::CellCount> cells_{};
};

QAccessibleInterface* ColorGridFactory(const QString& key, QObject* object)
{
    // Qt offers class names to each installed factory in turn; null for any other name leaves that
    // object to the others.
    if (key == QLatin1String("ColorGrid") && object && object->isWidgetType())
        return new ColorGridAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent)
{
    // A static local is initialised once, so the first grid installs the factory and later grids
    // reuse it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ColorGridFactory);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
}

QString ColorGrid::CellName(int index)
{
    if (index < 0 || index >= CellCount)
        return {};
    // The English name is the lookup key and is known only at run time, which is why ColorNames
    // repeats the names as literals. A name missing there has no translation and is shown in
    // English.
    const std::string name = ColorToHTML(StandardColors[index]);
    return QCoreApplication::translate("ColorGrid", name.c_str());
}

int ColorGrid::ColorToIndex(TColor color)
{
    for (int i = 0; i < CellCount; ++i) {
        if (StandardColors[i] == color)
            return i;
    }
    return -1;
}

QColor ColorGrid::ToQColor(TColor color)
{
    // A TColor keeps red in its lowest byte and blue in its third, the reverse of the usual
    // RRGGBB: 0x000080 becomes (128, 0, 0), the cell named Maroon.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void ColorGrid::SetForegroundIndex(int index)
{
    // Checked before anything is changed, so a throw leaves the selection as it was.
    if (index < -1 || index >= CellCount)
        throw std::out_of_range("Colour grid cell out of range: " + std::to_string(index));
    // With -1 the keyboard's cell stays where it is, since current_ indexes StandardColors and
    // must remain within 0..15.
    if (index >= 0)
        current_ = index;
    // Stops a loop when a handler of changed() sets the same index again.
    if (index == foreground_)
        return;
    foreground_ = index;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::SelectionAdd);
        event.setChild(index);
        // Clearing the selection has no cell to name, so -1 sends no event.
        if (index >= 0)
            QAccessible::updateAccessibility(&event);
    }
    // Emitted last, so a handler already reads the new index and colour.
    emit changed();
}

void ColorGrid::Pick(int index)
{
    if (!foregroundEnabled_ || index < 0 || index >= CellCount)
        return;
    // The order matters: SetForegroundIndex also assigns current_, and setCurrent would then see
    // no difference and skip its focus event.
    setCurrent(index);
    SetForegroundIndex(index);
}

std::optional<TColor> ColorGrid::GetForegroundColor() const
{
    if (foreground_ < 0)
        return std::nullopt;
    return StandardColors[foreground_];
}

void ColorGrid::EnableForeground(bool enabled)
{
    if (enabled == foregroundEnabled_)
        return;
    // The selection itself is untouched, so no changed() is emitted; only its marker appears or
    // vanishes with the repaint.
    foregroundEnabled_ = enabled;
    update();
}

void ColorGrid::setCurrent(int index)
{
    if (index == current_)
        return;
    current_ = index;
    update();
    // Without the keyboard focus no cell is focused, so nothing is announced; focusInEvent reports
    // the cell when the focus arrives.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

QSize ColorGrid::sizeHint() const
{
    return {120, 108};
}

QSize ColorGrid::minimumSizeHint() const
{
    // 12 pixels a cell still leave the innermost dashed rectangle of paintEvent 3 pixels, after
    // insets of 4 and 5.
    return {Columns * 12, Rows * 12};
}

QRect ColorGrid::cellRect(int index) const
{
    const int row = index / Columns;
    const int column = index % Columns;
    // Edges computed from the whole size, so the cells fill it without a gap.
    const int left = column * width() / Columns;
    const int top = row * height() / Rows;
    // The same formula gives the next cell's left edge. At a width of 122 the edges are 0, 30, 61,
    // 91 and 122, so the columns are 30, 31, 30 and 31 pixels wide.
    const int right = (column + 1) * width() / Columns;
    const int bottom = (row + 1) * height() / Rows;
    // This QRect constructor counts both corners as inside, hence the 1 taken off; without it
    // neighbouring cells would overlap.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int ColorGrid::cellAt(QPoint position) const
{
    if (!rect().contains(position))
        return -1;
    // The position is scaled to cells before dividing: in a grid 120 pixels wide x = 75 gives 300
    // / 120, column 2.
    const int column = std::min(position.x() * Columns / std::max(width(), 1), Columns - 1);
    const int row = std::min(position.y() * Rows / std::max(height(), 1), Rows - 1);
    return row * Columns + column;
}

void ColorGrid::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const QColor lineColor = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Dark);
    for (int i = 0; i < CellCount; ++i) {
        const QRect cell = cellRect(i);
        painter.fillRect(cell, ToQColor(StandardColors[i]));
        painter.setPen(lineColor);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so the
        // rectangle is made smaller to keep the line inside its cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }

    if (foregroundEnabled_ && foreground_ >= 0) {
        const QRect cell = cellRect(foreground_);
        const QColor mark = contrastTo(ToQColor(StandardColors[foreground_]));
        painter.setPen(QPen(mark, 2));
        // The inset keeps the two-pixel frame clear of the cell's own outline.
        painter.drawRect(cell.adjusted(2, 2, -2, -2));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(cell, Qt::AlignCenter, QStringLiteral("FG"));
    }

    // The style's focus rectangle is a faint line that vanishes on most of
    // the sixteen colours: the keyboard's cell gets a ring in the
    // selection colour and, inside it, a dashed line that stands out from
    // the cell's own colour.
    if (hasFocus()) {
        // Painted after the selection marker, so the ring stays visible when both are on one cell.
        // It does not depend on foregroundEnabled_, as the arrow keys work either way.
        const QRect cell = cellRect(current_);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.drawRect(cell.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(contrastTo(ToQColor(StandardColors[current_])), 1, Qt::DashLine));
        painter.drawRect(cell.adjusted(4, 4, -5, -5));
    }
}

void ColorGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !foregroundEnabled_) {
        // The base class ignores the press, so it travels on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    const int cell = cellAt(event->position().toPoint());
    if (cell >= 0)
        Pick(cell);
    event->accept();
}

void ColorGrid::keyPressEvent(QKeyEvent* event)
{
    // The index is split into row and column, changed, and put together again after the switch:
    // from cell 6 (row 1, column 2) Down leads to row 2 and cell 10. The limits make the cell stop
    // at an edge instead of wrapping.
    int row = current_ / Columns;
    int column = current_ % Columns;
    switch (event->key()) {
    case Qt::Key_Left:
        column = std::max(column - 1, 0);
        break;
    case Qt::Key_Right:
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
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While picking is off the key is passed on, so Return can still serve a parent widget.
        if (!foregroundEnabled_) {
            QWidget::keyPressEvent(event);
            return;
        }
        Pick(current_);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    setCurrent(row * Columns + column);
    // Accepted even when an edge kept the cell in place, so the arrow key does not reach the
    // parent.
    event->accept();
}

void ColorGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (QAccessible::isActive()) {
        // The focus on the grid alone would not tell a screen reader which of the sixteen cells
        // the keyboard is on.
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current_);
        QAccessible::updateAccessibility(&focus);
    }
}

void ColorGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The ring is painted only with the focus, so losing it needs a repaint.
    update();
}
