/*
 * Carries out the scheme commands the Colors page asks for: saving under a name, exporting,
 * importing and deleting. The table comes from the page or from a parsed file, goes to the library
 * or to a file of the user's choice, and refresh() then hands the library's list back to the page.
 * That list is also what mayReplace() checks names against, so it has to be read anew after a
 * change. Exceptions from the files end in an error dialog.
 */
#include "schemecommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "colorspage.h"
#include "dialogs.h"
#include "errortext.h"
#include "fileio/fileio.h"
#include "files.h"
#include "settings/schemefile.h"

namespace {

// For names given to the library. Paths go through QFile::encodeName instead, which uses the
// encoding of the file system.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

SchemeCommands::SchemeCommands(ColorsPage& page, QString folder, std::function<Dialogs&()> dialogs, QWidget* window)
    : QObject(window), page_(page), library_(QFile::encodeName(folder).toStdString()), dialogs_(std::move(dialogs)),
      window_(window)
{
    connect(&page_, &ColorsPage::saveSchemeRequested, this, &SchemeCommands::saveAs);
    connect(&page_, &ColorsPage::exportSchemeRequested, this, &SchemeCommands::exportToFile);
    connect(&page_, &ColorsPage::importSchemeRequested, this, &SchemeCommands::importFile);
    connect(&page_, &ColorsPage::deleteSchemeRequested, this, &SchemeCommands::remove);
    refresh();
}

void SchemeCommands::refresh()
{
    page_.setSavedSchemes(library_.Schemes());
}

// Case is ignored, so "dark" meets a saved "Dark". The user is asked only if the tables differ; a
// name not in the list may be written at once.
bool SchemeCommands::mayReplace(const QString& name, const TElementTable& table)
{
    for (const SchemeLibrary::Scheme& scheme : page_.savedSchemes())
        if (QString::fromStdString(scheme.name).compare(name, Qt::CaseInsensitive) == 0)
            return scheme.table == table ||
                   dialogs_().ask(window_, tr("Replace the saved scheme \"%1\" ?").arg(QString::fromStdString(scheme.name)));
    return true;
}

void SchemeCommands::saveAs()
{
    const QString shown = page_.shownSchemeName();
    const std::optional<QString> name = dialogs_().askText(window_, tr("Save the scheme"), tr("The scheme's name:"),
                                                           shown.isEmpty() ? tr("My scheme") : shown);
    if (!name)
        return;
    // The name is checked, compared and saved in its trimmed form, so blanks around it do not make
    // a second scheme.
    const QString trimmed = name->trimmed();
    if (!SchemeLibrary::IsName(Utf8(trimmed))) {
        dialogs_().error(window_, tr("A scheme's name is 1 to 60 characters, not only blanks, none a control character."));
        return;
    }
    // Taken once, so the table compared in mayReplace() is the one saved.
    const TElementTable table = page_.schemeForConversion();
    if (!mayReplace(trimmed, table))
        return;
    try {
        library_.Save(Utf8(trimmed), table);
    } catch (const std::exception& e) {
        dialogs_().error(window_, ErrorText(e));
        return;
    }
    refresh();
}

void SchemeCommands::exportToFile()
{
    const QString shown = page_.shownSchemeName();
    // The shown scheme's name becomes the file name; without one it is "My scheme.ini", or its
    // translation.
    const QString suggested =
        QDir(DocumentsFolder()).filePath((shown.isEmpty() ? tr("My scheme") : shown) + QStringLiteral(".ini"));
    const QString file = dialogs_().chooseSchemeFile(window_, true, suggested);
    if (file.isEmpty())
        return;
    try {
        fileio::SaveFile(QFile::encodeName(file).toStdString(), SchemeFileText(page_.schemeForConversion()));
    } catch (const std::exception& e) {
        dialogs_().error(window_, ErrorText(e));
    }
}

void SchemeCommands::importFile()
{
    const QString file = dialogs_().chooseSchemeFile(window_, false, DocumentsFolder());
    if (file.isEmpty())
        return;
    TElementTable table{};
    try {
        // Reading and parsing both come before any change: a file that fails either leaves the
        // page and the library as they were.
        table = ParseSchemeFile(fileio::ReadFile(QFile::encodeName(file).toStdString(), SchemeFileLimit));
    } catch (const std::exception& e) {
        dialogs_().error(window_, tr("The scheme file \"%1\" is refused: %2").arg(file, ErrorText(e)));
        return;
    }
    // Kept among the saved schemes under its file's name, and shown.
    const QString name = QFileInfo(file).completeBaseName();
    // Saving is optional here: if the name does not qualify, the user declines to replace, or the
    // save fails, the scheme is still shown below. Only the last extension is cut from the name,
    // so "dark.v2.ini" gives "dark.v2".
    if (SchemeLibrary::IsName(Utf8(name)) && mayReplace(name, table)) {
        try {
            library_.Save(Utf8(name), table);
        } catch (const std::exception& e) {
            dialogs_().error(window_, ErrorText(e));
        }
        refresh();
    }
    page_.applyScheme(table);
}

void SchemeCommands::remove(const QString& name)
{
    if (!dialogs_().ask(window_, tr("Delete the saved scheme \"%1\" ?").arg(name)))
        return;
    try {
        library_.Remove(Utf8(name));
    } catch (const std::exception& e) {
        dialogs_().error(window_, ErrorText(e));
    }
    // Also after a failure, so the page lists what the library really holds.
    refresh();
}
