// Answers the window's questions and collects its messages, in place of the
// message boxes and the desktop opener.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <QList>
#include <QPrinter>
#include <QStringList>
#include <QUrl>

#include "app/dialogs.h"

// Stands in for the real dialogs in tests: records what the window shows or suggests and returns
// answers the test set in the public fields beforehand. Questions take their answers one by one
// from a queue, while the other answers stay in place for repeated calls. Left at their defaults,
// the choosers act as if cancelled and the browser as if it started. A test fills the answer
// fields first, lets the window act, then reads the lists.
class FakeDialogs : public Dialogs {
public:
    bool ask(QWidget*, const QString& text, const QString& detail) override
    {
        // Recorded before the hook runs, so whileAsked finds the current question last in the
        // list.
        questions << text;
        details << detail;
        // Runs before an answer is taken, so the hook can act while the question is open and even
        // queue its answer.
        if (whileAsked)
            whileAsked();
        // An unplanned question fails the test without stopping it and counts as a no.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void error(QWidget*, const QString& text) override { errors << text; }
    void info(QWidget*, const QString&, const QString& text) override { infos << text; }
    bool openUrl(const QUrl& url) override
    {
        urls << url;
        return browserStarts;
    }
    bool choosePrinter(QWidget*, QPrinter& printer) override
    {
        if (printTo.isEmpty())
            return false;
        // Set outright, so a file name without a .pdf ending gives a PDF too.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return true;
    }
    QString choosePdfFile(QWidget*, const QString& suggested) override
    {
        pdfSuggested << suggested;
        return pdfAnswer;
    }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString& text) override
    {
        textShown << text;
        return textAnswer;
    }
    QString chooseSchemeFile(QWidget*, bool save, const QString& suggested) override
    {
        // The two-argument arg() fills both places in one pass, so a "%1" inside a path stays as
        // it is.
        schemeFileAsked << QStringLiteral("%1 %2").arg(save ? QStringLiteral("save") : QStringLiteral("open"), suggested);
        return schemeFileAnswer;
    }
    bool chooseSite(QWidget*, QString& sources, QString& site) override
    {
        // Kept before the two references are overwritten below.
        siteAsked << QStringList{sources, site};
        if (siteAnswer.isEmpty())
            return false;
        sources = siteAnswer.value(0);
        site = siteAnswer.value(1);
        return true;
    }

    // The front answers the next question: {true, false} says yes, then no.
    std::deque<bool> answers;
    std::function<void()> whileAsked;
    QStringList questions;
    QStringList details;
    QStringList errors;
    QStringList infos;
    QList<QUrl> urls;
    bool browserStarts = true;
    // The folders shown by each site question, and the answer (none: Cancel).
    QList<QStringList> siteAsked;
    QStringList siteAnswer;
    // The printer prints into this PDF file (none: Cancel).
    QString printTo;
    QStringList pdfSuggested;
    QString pdfAnswer;  // none: Cancel
    QStringList textShown;
    // An empty string is an answer too; only nullopt cancels.
    std::optional<QString> textAnswer;  // none: Cancel
    QStringList schemeFileAsked;  // "save FILE" or "open FOLDER"
    QString schemeFileAnswer;     // none: Cancel
};
