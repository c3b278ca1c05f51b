// The window's ways of talking to the user outside its own controls: message
// boxes and the desktop's opener. The window goes through this one seam, so a
// test can answer the questions and collect the messages.
#pragma once

#include <optional>

#include <QString>
#include <QUrl>

class QPrinter;
class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A Yes/No confirmation; true only for Yes (closing the box is No).
    // detail, when given, stands under the question (a file's full path).
    virtual bool ask(QWidget* parent, const QString& text, const QString& detail = {}) = 0;
    // An error message with a single OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // An information box with a single Close button.
    virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
    // Hands a document or web address to the desktop; false when no program
    // could be started for it.
    virtual bool openUrl(const QUrl& url) = 0;
    // The two folders of a site to make, the sources' and the site's, shown
    // as given first; false when the user cancels.
    virtual bool chooseSite(QWidget* parent, QString& sources, QString& site) = 0;
    // The printer and its settings; false when the user cancels.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // Where a PDF goes, suggested first; empty when the user cancels.
    virtual QString choosePdfFile(QWidget* parent, const QString& suggested) = 0;
    // A line of text the user types (a name), text given first; none when
    // the user cancels.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text) = 0;
    // A scheme file to write (save) or to read, suggested first; empty when
    // the user cancels.
    virtual QString chooseSchemeFile(QWidget* parent, bool save, const QString& suggested) = 0;
};

// The real message boxes and QDesktopServices.
class MessageBoxDialogs : public Dialogs {
public:
    bool ask(QWidget* parent, const QString& text, const QString& detail = {}) override;
    void error(QWidget* parent, const QString& text) override;
    void info(QWidget* parent, const QString& title, const QString& text) override;
    bool openUrl(const QUrl& url) override;
    bool chooseSite(QWidget* parent, QString& sources, QString& site) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    QString choosePdfFile(QWidget* parent, const QString& suggested) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text) override;
    QString chooseSchemeFile(QWidget* parent, bool save, const QString& suggested) override;
};
