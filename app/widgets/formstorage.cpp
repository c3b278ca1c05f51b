/*
 * Ties named controls of a window to values in a settings section and merges them with what other
 * instances store there. The constructor resolves each name to a control, forwards its change
 * signal as edited() and notes its value as the baseline. restore and save move that baseline, and
 * changed compares the controls with it. valueOf reads a control and storedValue reads the store,
 * both giving an invalid QVariant when there is nothing to use. A control destroyed in the
 * meantime is skipped throughout.
 */
#include "formstorage.h"

#include <stdexcept>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "settings/userstore.h"

namespace {

// Neither name has a dot, while the constructor rejects a stored property without one, so the two
// sets of names cannot collide.
const QString GeometryName = QStringLiteral("Geometry");
const QString MaximizedName = QStringLiteral("Maximized");

template <typename Control>
QWidget* findControl(QWidget* window, const QString& objectName, const QString& property, const char* className)
{
    // Searches all descendants by type and name together, so a control of the right name but
    // another class counts as missing.
    auto* control = window->findChild<Control*>(objectName);
    if (!control)
        throw std::invalid_argument("Stored property \"" + property.toStdString() + "\": the window has no " +
                                    className + " named \"" + objectName.toStdString() + "\"");
    return control;
}

}  // namespace

QStringList FormStorage::DefaultStoredProps()
{
    return {QStringLiteral("Output.Text"),     QStringLiteral("Input.Text"),
            QStringLiteral("ConfirmOvr.Checked"), QStringLiteral("BodyStart.Lines"),
            QStringLiteral("BodyEnd.Lines"),   QStringLiteral("PageTitle.Lines")};
}

FormStorage::FormStorage(QWidget* window, QString section, QStringList storedProps)
    : QObject(window), window_(window), section_(std::move(section))
{
    for (const QString& property : storedProps) {
        // The last dot separates, so an object name may contain dots itself: "Page.Title.Lines" is
        // Lines of "Page.Title". Without a dot the property name is empty and ends in the throw
        // below.
        const qsizetype dot = property.lastIndexOf(QLatin1Char('.'));
        const QString objectName = property.left(dot);
        const QString propertyName = dot < 0 ? QString() : property.mid(dot + 1);
        Property entry{property, Kind::Text, nullptr, {}};
        if (propertyName == QLatin1String("Text")) {
            auto* edit = findControl<QLineEdit>(window, objectName, property, "QLineEdit");
            connect(static_cast<QLineEdit*>(edit), &QLineEdit::textChanged, this, &FormStorage::edited);
            entry.control = edit;
        } else if (propertyName == QLatin1String("Checked")) {
            entry.kind = Kind::Checked;
            auto* button = findControl<QAbstractButton>(window, objectName, property, "QAbstractButton");
            connect(static_cast<QAbstractButton*>(button), &QAbstractButton::toggled, this, &FormStorage::edited);
            entry.control = button;
        } else if (propertyName == QLatin1String("Lines")) {
            entry.kind = Kind::Lines;
            auto* memo = findControl<QPlainTextEdit>(window, objectName, property, "QPlainTextEdit");
            connect(static_cast<QPlainTextEdit*>(memo), &QPlainTextEdit::textChanged, this, &FormStorage::edited);
            entry.control = memo;
        } else {
            throw std::invalid_argument("Stored property \"" + property.toStdString() +
                                        "\": only Text, Checked and Lines can be stored");
        }
        // A first baseline, so changed() is false until an edit even if restore is never called.
        entry.saved = valueOf(entry);
        properties_.append(entry);
    }
    window->setMinimumSize(MinimumSize);
}

QVariant FormStorage::valueOf(const Property& property) const
{
    if (!property.control)
        return {};
    // The static casts rely on the constructor, which sets each kind together with a control of
    // the matching class; a new kind needs both places and restore.
    switch (property.kind) {
    case Kind::Text:
        return static_cast<QLineEdit*>(property.control.data())->text();
    case Kind::Checked:
        return static_cast<QAbstractButton*>(property.control.data())->isChecked();
    case Kind::Lines:
        return static_cast<QPlainTextEdit*>(property.control.data())->toPlainText();
    }
    return {};
}

// An empty text is a valid value and will clear its control; only an invalid QVariant means that
// nothing usable is stored.
QVariant FormStorage::storedValue(const Property& property, const QVariant& stored)
{
    if (property.kind == Kind::Checked) {
        if (const auto checked = StoredBool(stored))
            return *checked;
        return {};
    }
    if (const auto text = StoredText(stored))
        return *text;
    return {};
}

void FormStorage::restore()
{
    const auto settings = OpenUserSettings();
    restore(*settings);
}

void FormStorage::restore(QSettings& settings)
{
    // Every key up to endGroup is relative to the section, so a return in between would leave the
    // caller's settings inside the group.
    settings.beginGroup(section_);
    const QVariant geometry = settings.value(GeometryName);
    if (geometry.typeId() == QMetaType::QByteArray)
        window_->restoreGeometry(geometry.toByteArray());  // false for garbage, which changes nothing
    if (const auto maximized = StoredBool(settings.value(MaximizedName))) {
        // Comes after restoreGeometry, which sets the window state too, so this value has the last
        // word. Only the maximised flag is changed; the other state flags are kept.
        window_->setWindowState(*maximized ? window_->windowState() | Qt::WindowMaximized
                                           : window_->windowState() & ~Qt::WindowMaximized);
    }

    for (Property& property : properties_) {
        if (!property.control)
            continue;
        const QVariant value = storedValue(property, settings.value(property.name));
        if (value.isValid()) {
            // These setters fire the controls' change signals, so edited() is emitted during a
            // restore, before that control's baseline is renewed.
            switch (property.kind) {
            case Kind::Text:
                static_cast<QLineEdit*>(property.control.data())->setText(value.toString());
                break;
            case Kind::Checked:
                static_cast<QAbstractButton*>(property.control.data())->setChecked(value.toBool());
                break;
            case Kind::Lines:
                static_cast<QPlainTextEdit*>(property.control.data())->setPlainText(value.toString());
                break;
            }
        }
        // Read back from the control instead of taken from the store, because a control may alter
        // what it is given, such as a line edit with a length limit; the stored form would then
        // look like an edit.
        property.saved = valueOf(property);
    }
    settings.endGroup();
}

void FormStorage::save(bool withPlacement)
{
    const auto settings = OpenUserSettings();
    save(*settings, withPlacement);
    FlushSettings(*settings);
}

void FormStorage::save(QSettings& settings, bool withPlacement)
{
    settings.beginGroup(section_);
    if (withPlacement) {
        settings.setValue(GeometryName, window_->saveGeometry());
        settings.setValue(MaximizedName, window_->isMaximized());
    }
    for (Property& property : properties_) {
        if (!property.control)
            continue;
        const QVariant ours = valueOf(property);
        QVariant written = ours;
        // An untouched control gives way to the store. If both instances began with "a" and the
        // other has saved "b", this one writes "b" back; had the user typed "c" here, "c" would be
        // written.
        if (ours == property.saved) {
            const QVariant stored = storedValue(property, settings.value(property.name));
            if (stored.isValid())
                written = stored;
        }
        settings.setValue(property.name, written);
        // The baseline is the control's value, not the one written. With "b" as baseline a control
        // still showing "a" would seem edited, and the next save would overwrite the other
        // instance's "b".
        property.saved = ours;
    }
    settings.endGroup();
}

bool FormStorage::changed() const
{
    for (const Property& property : properties_) {
        if (property.control && valueOf(property) != property.saved)
            return true;
    }
    return false;
}
