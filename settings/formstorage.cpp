/*
 * Saves and restores a window's placement and the values of named controls through the user's
 * settings. The constructor resolves each property name to a control once and notes its kind.
 * restore and save then walk that same list inside the group m_section and cast each control by
 * its kind, so the two must agree on value names and kinds. Controls are held by QPointer, so one
 * deleted in the meantime is skipped.
 */
#include "formstorage.h"

#include <stdexcept>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "userstore.h"

namespace {

// These share the group with the stored properties, whose names contain a dot and so cannot
// collide with them.
const QString GeometryName = QStringLiteral("Geometry");
const QString MaximizedName = QStringLiteral("Maximized");

// The typed lookup is what makes the static_casts in restore and save valid. A control with the
// right name but another class counts as not found.
template <typename Control>
QWidget* findControl(QWidget* window, const QString& objectName, const QString& property, const char* className)
{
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

// As a child of the window this object is deleted with it, so m_window can be a plain pointer.
FormStorage::FormStorage(QWidget* window, QString section, QStringList storedProps)
    : QObject(window), m_window(window), m_section(std::move(section))
{
    for (const QString& property : storedProps) {
        // Splitting at the last dot lets an object name contain dots: "Page.Title.Lines" gives
        // "Page.Title" and "Lines". Without a dot the property name stays empty and ends in the
        // throw below.
        const qsizetype dot = property.lastIndexOf(QLatin1Char('.'));
        const QString objectName = property.left(dot);
        const QString propertyName = dot < 0 ? QString() : property.mid(dot + 1);
        Property entry{property, Kind::Text, nullptr};
        if (propertyName == QLatin1String("Text")) {
            entry.control = findControl<QLineEdit>(window, objectName, property, "QLineEdit");
        } else if (propertyName == QLatin1String("Checked")) {
            entry.kind = Kind::Checked;
            entry.control = findControl<QAbstractButton>(window, objectName, property, "QAbstractButton");
        } else if (propertyName == QLatin1String("Lines")) {
            entry.kind = Kind::Lines;
            entry.control = findControl<QPlainTextEdit>(window, objectName, property, "QPlainTextEdit");
        } else {
            throw std::invalid_argument("Stored property \"" + property.toStdString() +
                                        "\": only Text, Checked and Lines can be stored");
        }
        m_properties.append(entry);
    }
    // Reached only once every property has its control, so a throw above leaves the window's
    // minimum size alone.
    window->setMinimumSize(MinimumSize);
}

void FormStorage::restore()
{
    const auto settings = OpenUserSettings();
    settings->beginGroup(m_section);

    const QVariant geometry = settings->value(GeometryName);
    // A missing value is an invalid QVariant, which fails this type test too.
    if (geometry.typeId() == QMetaType::QByteArray)
        m_window->restoreGeometry(geometry.toByteArray());  // false for garbage, which changes nothing
    // Must follow restoreGeometry, which can set the maximized state itself; this way the separate
    // flag decides. Only the maximized bit changes, the other window states are kept.
    if (const auto maximized = StoredBool(settings->value(MaximizedName))) {
        m_window->setWindowState(*maximized ? m_window->windowState() | Qt::WindowMaximized
                                            : m_window->windowState() & ~Qt::WindowMaximized);
    }

    for (const Property& property : std::as_const(m_properties)) {
        if (!property.control)
            continue;
        const QVariant value = settings->value(property.name);
        switch (property.kind) {
        case Kind::Text:
            if (const auto text = StoredText(value))
                static_cast<QLineEdit*>(property.control.data())->setText(*text);
            break;
        case Kind::Checked:
            if (const auto checked = StoredBool(value))
                static_cast<QAbstractButton*>(property.control.data())->setChecked(*checked);
            break;
        case Kind::Lines:
            if (const auto text = StoredText(value))
                static_cast<QPlainTextEdit*>(property.control.data())->setPlainText(*text);
            break;
        }
    }
    settings->endGroup();
}

void FormStorage::save()
{
    const auto settings = OpenUserSettings();
    settings->beginGroup(m_section);
    settings->setValue(GeometryName, m_window->saveGeometry());
    settings->setValue(MaximizedName, m_window->isMaximized());
    for (const Property& property : std::as_const(m_properties)) {
        // Nothing is written for a deleted control, so the value stored for it earlier remains.
        if (!property.control)
            continue;
        switch (property.kind) {
        case Kind::Text:
            settings->setValue(property.name, static_cast<QLineEdit*>(property.control.data())->text());
            break;
        case Kind::Checked:
            settings->setValue(property.name, static_cast<QAbstractButton*>(property.control.data())->isChecked());
            break;
        case Kind::Lines:
            settings->setValue(property.name, static_cast<QPlainTextEdit*>(property.control.data())->toPlainText());
            break;
        }
    }
    settings->endGroup();
    // QSettings may delay its writes and setValue returns no result, so a failure to write can
    // only be reported after this explicit flush.
    FlushSettings(*settings);
}
