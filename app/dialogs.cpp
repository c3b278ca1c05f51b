/*
 * Puts questions and messages before the user through Qt's ready-made boxes and one dialog of the
 * program's own, and turns each answer into a plain value. Nothing is kept between calls, and a
 * cancelled question comes back as false, an empty path or no value.
 */
#include "dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "sitedialog.h"

bool MessageBoxDialogs::ask(QWidget* parent, const QString& text, const QString& detail)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No, parent);
    // Return on an untouched box answers Yes, while Escape counts as the No button.
    box.setDefaultButton(QMessageBox::Yes);
    box.setInformativeText(detail);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxDialogs::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QObject::tr("Error"), text);
}

void MessageBoxDialogs::info(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Close, QMessageBox::Close);
}

bool MessageBoxDialogs::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool MessageBoxDialogs::chooseSite(QWidget* parent, QString& sources, QString& site)
{
    SiteDialog dialog(parent);
    dialog.setFolders(sources, site);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's folders are overwritten only after acceptance, so a cancelled dialog leaves
    // both as they were.
    sources = dialog.sources();
    site = dialog.site();
    return true;
}

bool MessageBoxDialogs::choosePrinter(QWidget* parent, QPrinter& printer)
{
    // The dialog works on the caller's printer itself, so there is nothing to copy back after
    // acceptance.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString MessageBoxDialogs::choosePdfFile(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, QObject::tr("Export as PDF"), suggested, QObject::tr("PDF files (*.pdf)"));
}

std::optional<QString> MessageBoxDialogs::askText(QWidget* parent, const QString& title, const QString& label,
                                                  const QString& text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // getText returns an empty string on cancel as well, so only ok tells that from an empty line
    // the user accepted.
    return ok ? std::optional(answer) : std::nullopt;
}

QString MessageBoxDialogs::chooseSchemeFile(QWidget* parent, bool save, const QString& suggested)
{
    const QString filter = QObject::tr("Scheme files (*.ini);;All Files (*)");
    return save ? QFileDialog::getSaveFileName(parent, QObject::tr("Export the scheme"), suggested, filter)
                : QFileDialog::getOpenFileName(parent, QObject::tr("Import a scheme"), suggested, filter);
}
