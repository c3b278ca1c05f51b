// Keeps a window's placement and some of its controls' values in the user's
// store (the key of userstore.h), and holds the window's minimum size.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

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
    // the window is first shown.
    void restore();

    // Saves the placement and every stored property; throws
    // std::runtime_error when the store cannot be written. Call it when the
    // window closes.
    void save();

private:
    enum class Kind { Text, Checked, Lines };
    struct Property {
        QString name;
        Kind kind;
        QPointer<QWidget> control;
    };

    QWidget* m_window;
    QString m_section;
    QList<Property> m_properties;
};
