/*
 * Asks for two folders, each in a line edit with a browse button beside it. The constructor has
 * folderRow make each edit and button pair, then lays the pairs out under labels whose buddies are
 * the edits. The caller fills the edits with setFolders and reads them back through sources and
 * site, which return the text exactly as it stands, whether typed or browsed for.
 */
#include "sitedialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

SiteDialog::SiteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SiteDialog"));
    setWindowTitle(tr("Make a site from a folder"));
    QWidget* browseSources = nullptr;
    QWidget* browseSite = nullptr;
    sourcesEdit_ = folderRow("SiteSources", tr("The folder whose Pascal sources become the site's pages"), browseSources);
    siteEdit_ = folderRow("SiteFolder", tr("The folder the site's pages go to; made when missing"), browseSite);
    auto* sourcesLabel = new QLabel(tr("Folder of the &sources"));
    sourcesLabel->setBuddy(sourcesEdit_);
    auto* siteLabel = new QLabel(tr("Folder of the si&te"));
    siteLabel->setBuddy(siteEdit_);

    const auto row = [](QLineEdit* box, QWidget* button) {
        auto* layout = new QHBoxLayout;
        layout->setSpacing(3);
        layout->addWidget(box, 1);
        layout->addWidget(button);
        return layout;
    };
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Make the site"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The widgets above were made without a parent; adding their rows to this layout, which
    // belongs to the dialog, hands them over to the dialog.
    auto* form = new QFormLayout(this);
    form->addRow(sourcesLabel, row(sourcesEdit_, browseSources));
    form->addRow(siteLabel, row(siteEdit_, browseSite));
    form->addRow(buttons);
    resize(std::max(520, sizeHint().width()), sizeHint().height());
}

// Returns the edit and passes its button back through browse, so the caller can lay both out. The
// description serves twice: for screen readers and as the folder dialog's caption.
QLineEdit* SiteDialog::folderRow(const char* name, const QString& description, QWidget*& browse)
{
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setAccessibleDescription(description);
    auto* button = new QToolButton;
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(tr("Browse for a folder"));
    button->setAccessibleName(tr("Browse for a folder"));
    button->setAccessibleDescription(tr("Opens a folder dialog"));
    const QString caption = description;
    // The parameter browse hides the method of that name, hence this->.
    connect(button, &QToolButton::clicked, this, [this, box, caption] { this->browse(box, caption); });
    browse = button;
    return box;
}

void SiteDialog::browse(QLineEdit* box, const QString& caption)
{
    // Opens at the folder now in the box. A cancelled dialog returns an empty string, and the box
    // then keeps its text.
    const QString chosen = QFileDialog::getExistingDirectory(this, caption, box->text());
    if (!chosen.isEmpty())
        box->setText(chosen);
}

void SiteDialog::setFolders(const QString& sources, const QString& site)
{
    sourcesEdit_->setText(sources);
    siteEdit_->setText(site);
}

QString SiteDialog::sources() const
{
    return sourcesEdit_->text();
}

QString SiteDialog::site() const
{
    return siteEdit_->text();
}
