#include "dialogs.h"

#include <QDesktopServices>
#include <QMessageBox>

bool MessageBoxDialogs::ask(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, QObject::tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void MessageBoxDialogs::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QObject::tr("Error"), text);
}

void MessageBoxDialogs::info(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ignore, QMessageBox::Ignore);
}

bool MessageBoxDialogs::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
