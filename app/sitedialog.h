// The question of "Make a site from a folder...": the folder of the sources
// and the folder the site goes to, each typed or browsed for.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class SiteDialog : public QDialog {
    Q_OBJECT

public:
    explicit SiteDialog(QWidget* parent = nullptr);

    void setFolders(const QString& sources, const QString& site);
    QString sources() const;
    QString site() const;

private:
    QLineEdit* folderRow(const char* name, const QString& description, QWidget*& browse);
    void browse(QLineEdit* box, const QString& caption);

    QLineEdit* sourcesEdit_ = nullptr;
    QLineEdit* siteEdit_ = nullptr;
};
