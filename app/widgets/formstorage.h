// Keeps a window's placement and some of its controls' values in the user's
// store (the key of userstore.h), and holds the window's minimum size.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QSettings;

class FormStorage : public QObject {
    Q_OBJECT

public:
    static constexpr QSize MinimumSize{530, 420};

    // "Output.Text", "Input.Text", "ConfirmOvr.Checked", "BodyStart.Lines",
    // "BodyEnd.Lines", "PageTitle.Lines".
    static QStringList DefaultStoredProps();

    // Each stored property is "ObjectName.Property", the control found by object
    // name among the window's descendants: "Text" of a QLineEdit, "Checked" of
    // a QAbstractButton, "Lines" of a QPlainTextEdit. Create it once the
    // controls exist; a property naming no such control throws
    // std::invalid_argument. Sets the window's minimum size.
    //
    // Values in the section: "Geometry" (saveGeometry), "Maximized" (bool), and
    // one per stored property under its own name: Text and Lines as one text
    // (the lines joined by "\n", no line break after the last), Checked as bool.
    FormStorage(QWidget* window, QString section = QStringLiteral("MainForms"),
                QStringList storedProps = DefaultStoredProps());

    // Restores what the store holds; a missing value leaves its control or the
    // placement as it is, a value of the wrong type is ignored. Call it when
    // the window is first shown. What the controls then hold is what later
    // saves compare with.
    void restore();
    void restore(QSettings& settings);

    // Saves into the section, merging with what another instance stored: a
    // control whose value differs from the last restore or save is written,
    // every other one is read back from the store and written again as it
    // reads (the control's own value where the store has none that reads).
    // The placement only when asked for. save() opens the user's store and
    // flushes it, throwing std::runtime_error when it cannot be written.
    void save(bool withPlacement = true);
    void save(QSettings& settings, bool withPlacement);

    // Whether a stored control's value differs from the last restore or save.
    bool changed() const;

signals:
    // A stored control's value was edited (by the user or the program).
    void edited();

private:
    enum class Kind { Text, Checked, Lines };
    struct Property {
        QString name;
        Kind kind;
        QPointer<QWidget> control;
        QVariant saved;  // the value at the last restore or save
    };

    QVariant valueOf(const Property& property) const;
    // The stored value as the restore would read it; invalid when none does.
    static QVariant storedValue(const Property& property, const QVariant& stored);

    QWidget* window_;
    QString section_;
    QList<Property> properties_;
};
