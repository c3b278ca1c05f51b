/*
 * Edits six options of a TOutputChoice as one form and refuses OK while a checked value is
 * malformed. showChoice fills the fields, the user edits them, and choice reads them back into a
 * copy of the caller's TOutputChoice, tidying blanks on the way. On OK, done tests the tidied id
 * prefix, marked lines and font before the dialog may close. showChoice and choice share one rule
 * for the dark scheme box: row 0 is none and row i + 1 is SpeedSettingNames[i].
 */
#include "html5dialog.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "settings/scheme.h"

namespace {

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A built-in scheme's name as the Output section stores it.
std::string StoredName(std::string_view name)
{
    // Only A to Z change, by the fixed ASCII distance ('A', 65, gives 'a', 97), so the result does
    // not depend on the user's locale.
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// A "..." button beside a field, which opens a dialog for it.
QToolButton* DialogButton(const QString& name, const QString& description)
{
    auto* button = new QToolButton;
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAccessibleDescription(description);
    return button;
}

}  // namespace

Html5OptionsDialog::Html5OptionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Html5Options"));
    setWindowTitle(tr("HTML5 options"));
    darkSchemeBox_ = new QComboBox;
    darkSchemeBox_->setObjectName(QStringLiteral("DarkSchemeBox"));
    darkSchemeBox_->addItem(tr("None"));
    // The rows show translated names, but what is stored comes from SpeedSettingNames by row
    // number, so the order here must stay that of the array. The std::string is needed since
    // translate wants a zero-terminated text, which a string_view does not promise.
    for (std::string_view name : SpeedSettingNames)
        darkSchemeBox_->addItem(QCoreApplication::translate("Scheme", std::string(name).c_str()));
    darkSchemeBox_->setAccessibleDescription(
        tr("The scheme of readers whose desktop prefers dark colours; HTML5 with CSS classes only"));
    styleSheetEdit_ = edit("StyleSheetEdit", tr("The file the CSS rules go to, linked by every page written to a file; "
                                                 "empty for the rules in each page"));
    idPrefixEdit_ = edit("IdPrefixEdit", tr("Put before every id of the listing, so listings can share a page"));
    titleEdit_ = edit("TitleTemplateEdit", tr("Every page's title; empty for the page title of HTML Properties"));
    titleEdit_->setPlaceholderText(tr("{path} and {name} stand for the source's path and file name"));
    markedLinesEdit_ = edit("MarkedLinesEdit", tr("Lines shown with a marked background, such as 3,10-12"));
    markedLinesEdit_->setPlaceholderText(QStringLiteral("3,10-12"));
    fontEdit_ = edit("FontEdit", tr("The listing's font families and size; empty for the reader's own"));
    fontEdit_->setPlaceholderText(QStringLiteral("DejaVu Sans Mono, monospace 10pt"));
    QToolButton* pickFont = DialogButton(tr("Choose a font"), tr("Opens the font dialog"));
    connect(pickFont, &QToolButton::clicked, this, &Html5OptionsDialog::chooseFont);
    auto* fontRow = new QHBoxLayout;
    fontRow->setSpacing(3);
    fontRow->addWidget(fontEdit_, 1);
    fontRow->addWidget(pickFont);

    QToolButton* browse = DialogButton(tr("Browse for the style sheet"), tr("Opens a file dialog"));
    connect(browse, &QToolButton::clicked, this, &Html5OptionsDialog::browseStyleSheet);
    auto* sheetRow = new QHBoxLayout;
    sheetRow->setSpacing(3);
    sheetRow->addWidget(styleSheetEdit_, 1);
    sheetRow->addWidget(browse);

    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("Html5OptionsProblem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #c00000"));
    auto* note = new QLabel(tr("The dark scheme and the style sheet apply to HTML5 with CSS classes, the id prefix, "
                               "the marked lines and the font to both HTML5 formats, the title to every page."));
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept calls the virtual done, so OK passes through the checks there before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    // Without a field the buddy itself fills the row; with one, the row holds box and button,
    // while the label's shortcut still goes to the box.
    const auto row = [form](const QString& caption, QWidget* buddy, QLayout* field = nullptr) {
        auto* label = new QLabel(caption);
        label->setBuddy(buddy);
        if (field)
            form->addRow(label, field);
        else
            form->addRow(label, buddy);
    };
    row(tr("Dar&k scheme"), darkSchemeBox_);
    row(tr("St&yle sheet"), styleSheetEdit_, sheetRow);
    row(tr("&Id prefix"), idPrefixEdit_);
    row(tr("&Title"), titleEdit_);
    row(tr("&Marked lines"), markedLinesEdit_);
    row(tr("&Font"), fontEdit_, fontRow);
    form->addRow(note);
    form->addRow(problem_);
    form->addRow(buttons);
    resize(std::max(520, sizeHint().width()), sizeHint().height());
}

QLineEdit* Html5OptionsDialog::edit(const char* name, const QString& description)
{
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setAccessibleDescription(description);
    box->setToolTip(description);
    return box;
}

void Html5OptionsDialog::browseStyleSheet()
{
    // Only a name is picked here and nothing is written, so an existing sheet raises no overwrite
    // question. Cancelling gives an empty name, which leaves the box as it is.
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Choose the style sheet"), styleSheetEdit_->text(),
                                                        tr("Style sheets (*.css)"), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        styleSheetEdit_->setText(chosen);
}

void Html5OptionsDialog::chooseFont()
{
    // The dialog's family (a fixed-width one first) with its size in points.
    bool ok = false;
    QFont start(QStringLiteral("monospace"));
    start.setStyleHint(QFont::Monospace);
    const QFont font = QFontDialog::getFont(&ok, start, this, tr("The listing's font"), QFontDialog::MonospacedFonts);
    // Courier at 10 points becomes "Courier, monospace 10pt", with the generic family as the
    // fallback for readers without the font.
    if (ok)
        fontEdit_->setText(QStringLiteral("%1, monospace %2pt").arg(font.family()).arg(font.pointSize()));
}

void Html5OptionsDialog::showChoice(const TOutputChoice& choice)
{
    // An empty or unknown stored name matches nothing and stays at row 0, None; the second name (i
    // = 1) selects row 2.
    int dark = 0;
    for (std::size_t i = 0; i < SpeedSettingNames.size(); ++i)
        if (choice.DarkScheme == StoredName(SpeedSettingNames[i]))
            dark = int(i) + 1;
    darkSchemeBox_->setCurrentIndex(dark);
    styleSheetEdit_->setText(Text(choice.StyleSheet));
    idPrefixEdit_->setText(Text(choice.IdPrefix));
    titleEdit_->setText(Text(choice.TitleTemplate));
    markedLinesEdit_->setText(Text(choice.MarkedLines));
    fontEdit_->setText(Text(choice.Font));
    problem_->clear();
}

// Works on its own copy, so fields the dialog does not edit come back as the caller passed them.
TOutputChoice Html5OptionsDialog::choice(TOutputChoice choice) const
{
    const int dark = darkSchemeBox_->currentIndex();
    // The reverse of showChoice: row 2 gives SpeedSettingNames[1]; None (0) and no selection (-1)
    // give an empty name.
    choice.DarkScheme = dark >= 1 && dark <= int(SpeedSettingNames.size())
                            ? StoredName(SpeedSettingNames[std::size_t(dark - 1)])
                            : std::string();
    choice.StyleSheet = Utf8(styleSheetEdit_->text().trimmed());
    choice.IdPrefix = Utf8(idPrefixEdit_->text().trimmed());
    choice.TitleTemplate = Utf8(titleEdit_->text());
    // "3, 10 - 12" becomes "3,10-12"; in the font, whose family names may hold blanks, runs of
    // blanks shrink to one instead. text() returns a copy, so the boxes keep what was typed.
    choice.MarkedLines = Utf8(markedLinesEdit_->text().remove(QLatin1Char(' ')));
    choice.Font = Utf8(fontEdit_->text().simplified());
    return choice;
}

// Cancel skips the checks. On OK the first bad value sets the message, moves the focus to its box
// and returns without QDialog::done, which keeps the dialog open. An empty value passes, as it
// means the option is unused.
void Html5OptionsDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        // Tests the same tidied values that choice gives the caller; an empty TOutputChoice will
        // do to start from, since only edited fields are looked at.
        const TOutputChoice taken = choice({});
        if (!taken.IdPrefix.empty() && !IsIdPrefix(taken.IdPrefix)) {
            problem_->setText(tr("An id prefix is letters, digits and - _ . : only."));
            idPrefixEdit_->setFocus();
            return;
        }
        if (!taken.MarkedLines.empty() && !LineRangesOf(taken.MarkedLines)) {
            problem_->setText(tr("Marked lines are line numbers and ranges from 1 up, such as 3,10-12."));
            markedLinesEdit_->setFocus();
            return;
        }
        if (!taken.Font.empty() && !ListingFontOf(taken.Font)) {
            problem_->setText(tr("A font is families and a size such as DejaVu Sans Mono, monospace 10pt; a family "
                                 "of letters, digits, blanks and - _ . only."));
            fontEdit_->setFocus();
            return;
        }
    }
    QDialog::done(result);
}
