/*
 * Lays out the two path boxes with their browse buttons, the overwrite box and the Output group,
 * and lets its owner read and set them. The line edits themselves hold the paths, so the getters
 * return whatever text stands there now, unchecked. Typing, setSourcePath, useSource and an
 * accepted dialog all end in a text change of the source box, and that change emits sourceChanged.
 * Each browse method makes its dialog once and hands it, with its box, to browse.
 */
#include "filespage.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "outputgroup.h"
#include "platform.h"

namespace {

// The side comes from the box's height hint, so button and box line up in their row. The button
// has no parent yet; the page's layout gives it one.
QToolButton* BrowseButton(const QString& name, QLineEdit* box)
{
    auto* button = new QToolButton;
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAccessibleDescription(QObject::tr("Opens a file dialog"));
    const int side = box->sizeHint().height();
    button->setFixedSize(side, side);
    return button;
}

}  // namespace

// The widgets are made without a parent: addWidget on the page's layout makes them children of the
// page, which then deletes them.
FilesPage::FilesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet1"));
    // The object names are those the stored values are kept under.
    sourceEdit_ = new QLineEdit(platform::InitialSourcePath());
    sourceEdit_->setObjectName(QStringLiteral("Input"));
    sourceEdit_->setAccessibleDescription(tr("The Pascal source file that File to file converts"));
    auto* sourceLabel = new QLabel(tr("&Source File"));
    sourceLabel->setBuddy(sourceEdit_);
    sourceBrowseButton_ = BrowseButton(tr("Browse for source file"), sourceEdit_);
    outputEdit_ = new QLineEdit(platform::InitialOutputPath());
    outputEdit_->setObjectName(QStringLiteral("Output"));
    outputEdit_->setAccessibleDescription(tr("The HTML file that File to file and Clip to file write"));
    auto* outputLabel = new QLabel(tr("&Output File"));
    outputLabel->setBuddy(outputEdit_);
    outputBrowseButton_ = BrowseButton(tr("Browse for output file"), outputEdit_);
    confirmOverwriteBox_ = new QCheckBox(tr("Confirm overwite when output file exists"));
    confirmOverwriteBox_->setObjectName(QStringLiteral("ConfirmOvr"));
    confirmOverwriteBox_->setAccessibleDescription(tr("Asks before an existing output file is replaced"));
    confirmOverwriteBox_->setChecked(true);
    output_ = new OutputGroup;

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(3);
    layout->addWidget(sourceLabel, 0, 0, 1, 2);
    layout->addWidget(sourceEdit_, 1, 0);
    layout->addWidget(sourceBrowseButton_, 1, 1);
    layout->setRowMinimumHeight(2, 4);
    layout->addWidget(outputLabel, 3, 0, 1, 2);
    layout->addWidget(outputEdit_, 4, 0);
    layout->addWidget(outputBrowseButton_, 4, 1);
    layout->setRowMinimumHeight(5, 4);
    layout->addWidget(confirmOverwriteBox_, 6, 0, 1, 2);
    layout->setRowMinimumHeight(7, 4);
    layout->addWidget(output_, 8, 0, 1, 2);
    // The empty last row takes the spare height, so the rows above stay together at the top.
    layout->setRowStretch(9, 1);

    QList<QWidget*> order{sourceEdit_, sourceBrowseButton_, outputEdit_, outputBrowseButton_, confirmOverwriteBox_};
    order += output_->tabOrder();
    // Links each widget to the next, n widgets in n - 1 calls, so the overwrite box leads into the
    // Output group's first one. This comes after the layout, since setTabOrder needs both widgets
    // in one window.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    // textChanged also fires for setText, unlike textEdited, so paths set by the program are
    // reported too; setting the same text again reports nothing.
    connect(sourceEdit_, &QLineEdit::textChanged, this, &FilesPage::sourceChanged);
    connect(sourceBrowseButton_, &QToolButton::clicked, this, &FilesPage::browseSource);
    connect(outputBrowseButton_, &QToolButton::clicked, this, &FilesPage::browseOutput);
}

QString FilesPage::sourcePath() const
{
    return sourceEdit_->text();
}

QString FilesPage::outputPath() const
{
    return outputEdit_->text();
}

void FilesPage::setSourcePath(const QString& path)
{
    sourceEdit_->setText(path);
}

void FilesPage::setOutputPath(const QString& path)
{
    outputEdit_->setText(path);
}

void FilesPage::useSource(const QString& path)
{
    // For unit1.pas in the current folder /src the boxes get /src/unit1.pas and
    // /src/unit1.pas.html. The source goes first, so a slot of sourceChanged still reads the
    // former output path.
    const QString source = QFileInfo(path).absoluteFilePath();
    sourceEdit_->setText(source);
    outputEdit_->setText(source + QStringLiteral(".html"));
}

bool FilesPage::confirmOverwrite() const
{
    return confirmOverwriteBox_->isChecked();
}

void FilesPage::setConfirmOverwrite(bool confirm)
{
    confirmOverwriteBox_->setChecked(confirm);
}

void FilesPage::focusSource()
{
    sourceEdit_->setFocus(Qt::OtherFocusReason);
}

bool FilesPage::browseSource()
{
    // Made when first needed: a file dialog takes a tenth of a second to make.
    if (!sourceDialog_) {
        sourceDialog_ = new QFileDialog(this, tr("Open PAS File to convert"));
        sourceDialog_->setObjectName(QStringLiteral("OpenPasDlg"));
        sourceDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        sourceDialog_->setFileMode(QFileDialog::ExistingFile);
        sourceDialog_->setNameFilters({
            tr("Pascal Sources (*.pas *.pp *.p *.inc *.dpr *.dpk *.lpr)"),
            tr("Pascal Source (*.pas)"),
            tr("Delphi Project (*.dpr)"),
            tr("Delphi Package (*.dpk)"),
            tr("All Delphi Files (*.pas *.dpr *.dpk)"),
            tr("All Files (*)"),
        });
    }
    return browse(sourceDialog_, sourceEdit_);
}

bool FilesPage::browseOutput()
{
    if (!outputDialog_) {
        outputDialog_ = new QFileDialog(this, tr("Choose the HTML Output File"));
        outputDialog_->setObjectName(QStringLiteral("OpenHTMLDlg"));
        outputDialog_->setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile lets the user name a file that does not exist yet; the default suffix turns a
        // typed page into page.htm.
        outputDialog_->setFileMode(QFileDialog::AnyFile);
        outputDialog_->setDefaultSuffix(QStringLiteral("htm"));
        outputDialog_->setNameFilters({tr("HTML Files (*.htm *.html)"), tr("All Files (*)")});
    }
    return browse(outputDialog_, outputEdit_);
}

bool FilesPage::browse(QFileDialog* dialog, QLineEdit* box)
{
    // The dialog opens on the file the box names, preselected.
    const QFileInfo current(box->text());
    // For /src/unit1.pas the dialog goes to /src and then selects unit1.pas, in that order because
    // the bare name is looked up in the dialog's folder. Where the folder is missing, the dialog
    // stays in the one it had.
    if (!box->text().isEmpty() && current.absoluteDir().exists())
        dialog->setDirectory(current.absolutePath());
    dialog->selectFile(box->text().isEmpty() ? QString() : current.fileName());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    box->setText(dialog->selectedFiles().constFirst());
    return true;
}
