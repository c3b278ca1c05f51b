/*
 * Turns the user's clicks on the Colors page into edits of the shared SchemeModel and shows the
 * model's state back in the controls. A handler passes a small function to scheme_.edit(), then
 * edited() reloads the controls through showScheme() and marks the preview stale if something
 * changed. Whole schemes go through schemeShown() instead, which renders at once. The model holds
 * the scheme, so the controls keep no copy of it; showScheme() blocks their signals while it sets
 * them, or a redisplay would come back as an edit. The preview fetches the table and the output
 * options through a callback when it needs them.
 */
#include "colorspage.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/widgets/colorgrid.h"
#include "errortext.h"
#include "previewpane.h"
#include "settings/scheme.h"
#include "settings/schememodel.h"

namespace {

// The captions and scheme names of scheme.h, for the translation tools; the
// stored record names keep the English captions.
[[maybe_unused]] constexpr const char* Captions[] = {
    QT_TRANSLATE_NOOP("Scheme", "Whitespace (BG)"), QT_TRANSLATE_NOOP("Scheme", "Comment"),
    QT_TRANSLATE_NOOP("Scheme", "Reserved word"),   QT_TRANSLATE_NOOP("Scheme", "Identifier"),
    QT_TRANSLATE_NOOP("Scheme", "Symbol"),          QT_TRANSLATE_NOOP("Scheme", "String"),
    QT_TRANSLATE_NOOP("Scheme", "Number"),          QT_TRANSLATE_NOOP("Scheme", "Assembler"),
    QT_TRANSLATE_NOOP("Scheme", "Directive"),       QT_TRANSLATE_NOOP("Scheme", "Default"),
    QT_TRANSLATE_NOOP("Scheme", "Classic"),         QT_TRANSLATE_NOOP("Scheme", "Twilight"),
    QT_TRANSLATE_NOOP("Scheme", "Ocean"),
};

// The context "Scheme" must match the one in the QT_TRANSLATE_NOOP list above, or no translation
// is found and the English text appears. The text is copied into a std::string because translate()
// needs a terminating zero, which a string_view does not promise.
QString Shown(std::string_view text)
{
    return QCoreApplication::translate("Scheme", std::string(text).c_str());
}

QCheckBox* Box(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Names a step of the history for the Undo and Redo texts. speedSetting matters only for
// SpeedSetting steps: a valid index gives a text such as "Scheme Ocean", any other value, -1 for
// instance, plain "Scheme".
QString EditName(SchemeEdit edit, int speedSetting)
{
    switch (edit) {
    case SchemeEdit::Color:
        return ColorsPage::tr("Color");
    case SchemeEdit::Bold:
        return ColorsPage::tr("Bold");
    case SchemeEdit::Italic:
        return ColorsPage::tr("Italic");
    case SchemeEdit::Underline:
        return ColorsPage::tr("Underline");
    case SchemeEdit::StrikeOut:
        return ColorsPage::tr("Strikeout");
    case SchemeEdit::DefaultColor:
        return ColorsPage::tr("Default color");
    case SchemeEdit::SpeedSetting:
        return speedSetting >= 0 && speedSetting < SpeedSettingCount
                   ? ColorsPage::tr("Scheme %1").arg(Shown(SpeedSettingNames[std::size_t(speedSetting)]))
                   : ColorsPage::tr("Scheme");
    case SchemeEdit::Scheme:
        return ColorsPage::tr("Scheme");
    }
    return {};
}

}  // namespace

// The order matters: arrangeControls() places both the controls and the preview, so these must
// exist by then, and the signals are connected before the first row is selected. sourcePath is
// handed on to the preview, while outputOptions stays a member because the callback below reads it
// on each call.
ColorsPage::ColorsPage(SchemeModel& scheme, std::function<TOutputOptions()> outputOptions,
                       std::function<QString()> sourcePath, const QTemporaryDir* folder, QWidget* parent)
    : QWidget(parent), scheme_(scheme), outputOptions_(std::move(outputOptions))
{
    setObjectName(QStringLiteral("TabSheet3"));
    createControls();
    preview_ = new PreviewPane(
        [this] {
            // Asking for the table can itself change the model and the controls, see
            // schemeForConversion(). Without an outputOptions function the preview gets default
            // options.
            return std::pair(schemeForConversion(), outputOptions_ ? outputOptions_() : TOutputOptions());
        },
        std::move(sourcePath), folder);
    connect(preview_, &PreviewPane::failed, this, &ColorsPage::failed);
    arrangeControls();

    // The page owns the actions, but being their parent does not add them to it: the shortcuts
    // work only once a widget, such as a menu, holds the actions. Their texts are set in
    // showScheme(), since they name the step concerned.
    undoAction_ = new QAction(this);
    undoAction_->setObjectName(QStringLiteral("UndoAction"));
    undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction_ = new QAction(this);
    redoAction_->setObjectName(QStringLiteral("RedoAction"));
    redoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(undoAction_, &QAction::triggered, this, &ColorsPage::undo);
    connect(redoAction_, &QAction::triggered, this, &ColorsPage::redo);

    connect(elementList_, &QListWidget::currentRowChanged, this, &ColorsPage::showScheme);
    connect(colorGrid_, &ColorGrid::changed, this, &ColorsPage::pickColor);
    connect(otherColorButton_, &QPushButton::clicked, this, &ColorsPage::pickOtherColor);
    connect(boldBox_, &QCheckBox::toggled, this, [this](bool on) { setStyle(esBold, on); });
    connect(italicBox_, &QCheckBox::toggled, this, [this](bool on) { setStyle(esItalic, on); });
    connect(underlineBox_, &QCheckBox::toggled, this, [this](bool on) { setStyle(esUnderline, on); });
    connect(strikeBox_, &QCheckBox::toggled, this, [this](bool on) { setStyle(esStrikeOut, on); });
    connect(defaultColorBox_, &QCheckBox::toggled, this, &ColorsPage::setUseDefault);
    // activated: the user's pick only; a loaded index is shown, not applied.
    connect(speedSettingBox_, &QComboBox::activated, this, &ColorsPage::pickScheme);
    connect(saveSchemeAction_, &QAction::triggered, this, &ColorsPage::saveSchemeRequested);
    connect(exportSchemeAction_, &QAction::triggered, this, &ColorsPage::exportSchemeRequested);
    connect(importSchemeAction_, &QAction::triggered, this, &ColorsPage::importSchemeRequested);
    connect(deleteSchemeAction_, &QAction::triggered, this, [this] {
        // Entries above SpeedSettingCount are saved schemes, after the separator that sits at
        // SpeedSettingCount itself. With 4 built-in schemes, say, entry 5 is saved_[5 - 4 - 1],
        // the first one. The page only passes the name on and leaves saved_ as it is until
        // setSavedSchemes() is called.
        if (const int entry = shownEntry(); entry > SpeedSettingCount)
            emit deleteSchemeRequested(QString::fromStdString(saved_[std::size_t(entry - SpeedSettingCount - 1)].name));
    });

    // A scheme loaded into the model from elsewhere bypasses the handlers here, so the controls
    // are refreshed from this signal.
    connect(&scheme_, &SchemeModel::loaded, this, &ColorsPage::showScheme);

    elementList_->setCurrentRow(0);
    showScheme();
}

// The widgets are made without a parent; the layouts in arrangeControls() give them one.
void ColorsPage::createControls()
{
    speedSettingBox_ = new QComboBox;
    speedSettingBox_->setObjectName(QStringLiteral("ColorSpeedSetting"));
    speedSettingBox_->setEditable(false);
    // Added in the order of SpeedSettingNames, so that an entry's index is also the index of its
    // speed setting.
    for (std::string_view name : SpeedSettingNames)
        speedSettingBox_->addItem(Shown(name));
    speedSettingBox_->setAccessibleName(tr("Color SpeedSettings"));
    speedSettingBox_->setAccessibleDescription(tr("Replaces the whole scheme with a built-in or a saved one"));

    schemesButton_ = new QPushButton(tr("Sche&mes"));
    schemesButton_->setObjectName(QStringLiteral("SchemesButton"));
    schemesButton_->setAccessibleDescription(tr("Saves the scheme under a name, exports it to a file or imports one"));
    auto* schemes = new QMenu(schemesButton_);
    saveSchemeAction_ = schemes->addAction(tr("&Save as..."));
    saveSchemeAction_->setObjectName(QStringLiteral("SaveSchemeAction"));
    exportSchemeAction_ = schemes->addAction(tr("&Export to a file..."));
    exportSchemeAction_->setObjectName(QStringLiteral("ExportSchemeAction"));
    importSchemeAction_ = schemes->addAction(tr("&Import a file..."));
    importSchemeAction_->setObjectName(QStringLiteral("ImportSchemeAction"));
    schemes->addSeparator();
    deleteSchemeAction_ = schemes->addAction(tr("&Delete the saved scheme"));
    deleteSchemeAction_->setObjectName(QStringLiteral("DeleteSchemeAction"));
    schemesButton_->setMenu(schemes);

    elementList_ = new QListWidget;
    elementList_->setObjectName(QStringLiteral("ElementList"));
    elementList_->setSelectionMode(QAbstractItemView::SingleSelection);
    elementList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row number is read back as a TElementKind in selectedElement(), so the list must stay in
    // this order and unsorted.
    for (std::string_view caption : ElementCaptions)
        elementList_->addItem(Shown(caption));
    elementList_->setAccessibleName(tr("Element"));
    elementList_->setAccessibleDescription(tr("The kind of text whose colour and attributes are edited"));
    // Room for every entry in the desktop font, never less than the designed
    // 97 x 109.
    const int frame = 2 * elementList_->frameWidth();
    // The height takes the first row's as that of every row. Ten rows of 18 pixels with a frame
    // width of 1 need 10 * 18 + 2 = 182, which beats 109.
    elementList_->setFixedSize(std::max(97, elementList_->sizeHintForColumn(0) + frame + 8),
                               std::max(109, elementList_->sizeHintForRow(0) * elementList_->count() + frame));

    colorGrid_ = new ColorGrid;
    colorGrid_->setObjectName(QStringLiteral("ColorGrid"));
    colorGrid_->setFixedSize(colorGrid_->sizeHint());
    colorGrid_->setAccessibleName(tr("Color"));
    colorGrid_->setAccessibleDescription(tr("Sixteen colours: the arrow keys move, Space picks"));
    otherColorButton_ = new QPushButton(tr("&Other colour..."));
    otherColorButton_->setObjectName(QStringLiteral("OtherColor"));
    otherColorButton_->setAccessibleDescription(tr("Opens the colour dialog for any colour"));

    boldBox_ = Box("Bold", tr("&Bold"));
    italicBox_ = Box("Italic", tr("&Italic"));
    underlineBox_ = Box("Underline", tr("&Underline"));
    strikeBox_ = Box("Strike", tr("Stri&keout"));
    defaultColorBox_ = Box("Foreground", tr("&Default color"));
    defaultColorBox_->setAccessibleDescription(tr("Writes the element in the page's text colour"));
    for (QCheckBox* box : {boldBox_, italicBox_, underlineBox_, strikeBox_})
        box->setAccessibleDescription(tr("A text attribute of the element"));
}

// Needs createControls() and preview_ to have been done first; the layouts take the widgets over
// as children of the page.
void ColorsPage::arrangeControls()
{
    editorPanel_ = new QFrame;
    editorPanel_->setObjectName(QStringLiteral("Panel2"));
    auto* speedLabel = new QLabel(tr("Color &SpeedSettings"));
    speedLabel->setBuddy(speedSettingBox_);
    auto* elementLabel = new QLabel(tr("&Element"));
    elementLabel->setBuddy(elementList_);
    auto* colorLabel = new QLabel(tr("&Color"));
    colorLabel->setBuddy(colorGrid_);
    auto* attributes = new QGroupBox(tr("Text Attributes"));
    auto* attributeColumn = new QVBoxLayout(attributes);
    attributeColumn->setSpacing(2);
    for (QCheckBox* box : {boldBox_, italicBox_, underlineBox_, strikeBox_})
        attributeColumn->addWidget(box);

    // Stacks widgets in a column whose spare height goes to the bottom or, with stretchBetween,
    // above the last widget. For the two widgets of the attribute column, i is 0 at the first and
    // 1 at the second, which equals size - 1, so the stretch lands between them.
    const auto column = [](std::initializer_list<QWidget*> widgets, bool stretchBetween) {
        auto* layout = new QVBoxLayout;
        layout->setSpacing(3);
        int i = 0;
        for (QWidget* widget : widgets) {
            if (stretchBetween && i++ == int(widgets.size()) - 1)
                layout->addStretch(1);
            layout->addWidget(widget);
        }
        if (!stretchBetween)
            layout->addStretch(1);
        return layout;
    };
    // Three columns under the scheme row: the list, the grid with the colour
    // dialog's button, and the attributes with the default-colour box.
    auto* layout = new QGridLayout(editorPanel_);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(8);
    layout->addWidget(speedLabel, 0, 0);
    auto* schemeRow = new QHBoxLayout;
    schemeRow->setSpacing(6);
    schemeRow->addWidget(speedSettingBox_, 1);
    schemeRow->addWidget(schemesButton_);
    layout->addLayout(schemeRow, 0, 1, 1, 2);
    layout->addLayout(column({elementLabel, elementList_}, false), 1, 0);
    layout->addLayout(column({colorLabel, colorGrid_, otherColorButton_}, false), 1, 1);
    layout->addLayout(column({attributes, defaultColorBox_}, true), 1, 2);
    // Column 3 holds nothing and takes the spare width, which keeps the three real columns
    // together at the left.
    layout->setColumnStretch(3, 1);
    // The editor keeps its natural height; the preview, added with stretch 1, gets the rest of the
    // page.
    editorPanel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(editorPanel_);
    page->addWidget(preview_, 1);

    // Tab order can only link widgets of the same window, so this comes after the layouts have
    // adopted them. Each pair continues the chain of the one before.
    QWidget* order[] = {speedSettingBox_, schemesButton_, elementList_,  colorGrid_, otherColorButton_,
                        boldBox_,         italicBox_,     underlineBox_, strikeBox_, defaultColorBox_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

TElementTable ColorsPage::schemeForConversion()
{
    // Clearing may untick attributes of the element on display, hence the reload. The preview is
    // not marked stale here: it calls this function itself while fetching the table.
    if (scheme_.clearBackgroundStyles())
        showScheme();
    return scheme_.editor().Table();
}

// With no current row, where currentRow() is -1, the first element stands in, so callers can use
// the result as an index without a test.
TElementKind ColorsPage::selectedElement() const
{
    const int row = elementList_->currentRow();
    return static_cast<TElementKind>(row >= 0 && row < ElementKindCount ? row : 0);
}

// The list's currentRowChanged signal brings the controls up to date; choosing the row already
// current sends none.
void ColorsPage::selectElement(TElementKind kind)
{
    elementList_->setCurrentRow(int(kind));
}

// Loads every editing control from the model, along with the Delete, Undo and Redo commands. It
// changes nothing in the model, so it may be called after any edit, even one without effect.
void ColorsPage::showScheme()
{
    const SchemeEditor& editor = scheme_.editor();
    const TElement& element = editor.Element(selectedElement());
    {
        // The blockers last until the closing brace. Without them, setChecked() would send
        // toggled, the handler would edit the scheme, and edited() would call this function again
        // halfway through the update.
        const QSignalBlocker blockers[] = {QSignalBlocker(colorGrid_), QSignalBlocker(boldBox_),
                                           QSignalBlocker(italicBox_), QSignalBlocker(underlineBox_),
                                           QSignalBlocker(strikeBox_), QSignalBlocker(defaultColorBox_),
                                           QSignalBlocker(speedSettingBox_)};
        // A colour no cell holds (the colour dialog's, or a hand-edited
        // setting) selects no cell.
        colorGrid_->SetForegroundIndex(ColorGrid::ColorToIndex(element.Color));
        // An element in the default colour has no use for a colour of its own, so both the grid
        // and the dialog's button are disabled.
        colorGrid_->EnableForeground(!element.UseDefaultColor);
        boldBox_->setChecked(element.Styles & esBold);
        italicBox_->setChecked(element.Styles & esItalic);
        underlineBox_->setChecked(element.Styles & esUnderline);
        strikeBox_->setChecked(element.Styles & esStrikeOut);
        defaultColorBox_->setChecked(element.UseDefaultColor);
        otherColorButton_->setEnabled(!element.UseDefaultColor);
        speedSettingBox_->setCurrentIndex(shownEntry());
    }
    deleteSchemeAction_->setEnabled(shownEntry() > SpeedSettingCount);
    if (undoAction_) {
        undoAction_->setEnabled(editor.CanUndo());
        undoAction_->setText(editor.CanUndo()
                                 ? tr("&Undo %1").arg(EditName(editor.UndoEdit(), editor.SpeedSetting()))
                                 : tr("&Undo"));
        redoAction_->setEnabled(editor.CanRedo());
        // SpeedSetting() tells of the state before the redo, not of the scheme the redo would
        // bring back, so -1 is passed and the text stays without a name.
        redoAction_->setText(editor.CanRedo() ? tr("&Redo %1").arg(EditName(editor.RedoEdit(), -1))
                                               : tr("&Redo"));
    }
}

// The controls are reloaded even when nothing changed, because the one the user touched may now
// differ from the model. Only a real change makes the preview stale.
void ColorsPage::edited(bool changed)
{
    showScheme();
    if (!changed)
        return;
    preview_->scheduler().markStale();
}

void ColorsPage::pickColor()
{
    // The colour is empty when no cell is selected; the element then keeps the colour it has.
    if (const auto color = colorGrid_->GetForegroundColor())
        edited(scheme_.edit([&](SchemeEditor& editor) { return editor.SetColor(selectedElement(), *color); }));
}

void ColorsPage::pickOtherColor()
{
    const TColor current = scheme_.editor().Element(selectedElement()).Color;
    const QColor chosen = QColorDialog::getColor(ColorGrid::ToQColor(current), this, tr("Other colour"));
    // Cancelling the dialog gives an invalid colour.
    if (!chosen.isValid())
        return;
    // Red goes into the lowest byte, then green, then blue. Red 255, green 128, blue 0 becomes
    // 0x0080FF. Alpha is dropped.
    const TColor color = TColor(chosen.red()) | TColor(chosen.green()) << 8 | TColor(chosen.blue()) << 16;
    edited(scheme_.edit([&](SchemeEditor& editor) { return editor.SetColor(selectedElement(), color); }));
}

void ColorsPage::setStyle(TElementStyle style, bool on)
{
    edited(scheme_.edit([&](SchemeEditor& editor) { return editor.SetStyle(selectedElement(), style, on); }));
}

void ColorsPage::setUseDefault(bool on)
{
    edited(scheme_.edit([&](SchemeEditor& editor) { return editor.SetUseDefaultColor(selectedElement(), on); }));
}

// saved_ and the entries after the separator must keep the same order, since entry numbers are
// converted to indexes of saved_ by arithmetic alone.
void ColorsPage::setSavedSchemes(std::vector<SchemeLibrary::Scheme> schemes)
{
    saved_ = std::move(schemes);
    const QSignalBlocker blocker(speedSettingBox_);
    // Removes the old separator and saved schemes by deleting at the same position, as later
    // entries move down. With 4 built-in and 2 saved schemes the count is 7, and three removals at
    // index 4 leave the built-in ones.
    while (speedSettingBox_->count() > SpeedSettingCount)
        speedSettingBox_->removeItem(SpeedSettingCount);
    if (!saved_.empty())
        speedSettingBox_->insertSeparator(SpeedSettingCount);
    for (const SchemeLibrary::Scheme& scheme : saved_)
        speedSettingBox_->addItem(QString::fromStdString(scheme.name));
    // Refilling disturbs the current entry, and the scheme on display may have gained or lost a
    // saved name, so entry and Delete command are worked out again.
    showScheme();
}

int ColorsPage::shownEntry() const
{
    // The built-in scheme picked last while the table is still its, else a
    // saved scheme whose table it is, else that built-in scheme, edited.
    const int builtIn = scheme_.editor().SpeedSetting();
    // The range is tested first, as an index such as -1 must not reach the table array. A built-in
    // scheme that is unedited wins over a saved copy of it.
    const bool pristine = builtIn >= 0 && builtIn < SpeedSettingCount &&
                          scheme_.editor().Table() == SpeedSettingTables[std::size_t(builtIn)];
    const int saved = shownSavedScheme();
    // If built-in scheme 1 was edited until it equals the second saved scheme, saved is 1 and the
    // entry is SpeedSettingCount + 2.
    if (!pristine && saved >= 0)
        return SpeedSettingCount + 1 + saved;
    return builtIn;
}

// Compares whole tables, so a scheme edited by hand into a saved one is recognised too. Of several
// saved schemes with equal tables, the first is reported.
int ColorsPage::shownSavedScheme() const
{
    for (std::size_t i = 0; i < saved_.size(); ++i)
        if (saved_[i].table == scheme_.editor().Table())
            return int(i);
    return -1;
}

// Follows shownEntry(), so the name agrees with the combo box. Built-in names come translated,
// saved ones as stored; a negative entry gives an empty string.
QString ColorsPage::shownSchemeName() const
{
    const int entry = shownEntry();
    if (entry > SpeedSettingCount)
        return QString::fromStdString(saved_[std::size_t(entry - SpeedSettingCount - 1)].name);
    return entry >= 0 ? Shown(SpeedSettingNames[std::size_t(entry)]) : QString();
}

// The result of the edit is not looked at: choosing a scheme renders the preview even if the table
// stays the same.
void ColorsPage::applyScheme(const TElementTable& table)
{
    scheme_.edit([&](SchemeEditor& editor) { return editor.ApplyScheme(table); });
    schemeShown();
}

void ColorsPage::pickScheme(int index)
{
    // With 4 built-in and 2 saved schemes, indexes 5 and 6 are saved ones. Index 4, the separator,
    // goes to pickSpeedSetting(), whose range test ignores it.
    if (index > SpeedSettingCount && index <= SpeedSettingCount + int(saved_.size()))
        applyScheme(saved_[std::size_t(index - SpeedSettingCount - 1)].table);
    else
        pickSpeedSetting(index);
}

void ColorsPage::schemeShown()
{
    showScheme();
    // A whole scheme shows at once.
    try {
        // An exception must not leave a slot and pass through Qt's event handling, so a failed
        // rendering is reported by signal. The scheme itself stays applied.
        preview_->scheduler().renderNow();
    } catch (const std::exception& e) {
        emit failed(ErrorText(e));
    }
}

void ColorsPage::pickSpeedSetting(int index)
{
    if (index < 0 || index >= SpeedSettingCount)
        return;
    scheme_.edit([&](SchemeEditor& editor) { return editor.ApplySpeedSetting(index); });
    schemeShown();
}

void ColorsPage::undo()
{
    if (!scheme_.editor().CanUndo())
        return;
    // Undo runs through scheme_.edit() like any other change. CanUndo() was tested above, so the
    // function reports a change without asking. The preview is only marked stale, even when the
    // step undone was a whole scheme.
    edited(scheme_.edit([](SchemeEditor& editor) {
        editor.Undo();
        return true;
    }));
}

// The counterpart of undo(), with the same guard and the same path through edited(), which also
// renews both commands' texts.
void ColorsPage::redo()
{
    if (!scheme_.editor().CanRedo())
        return;
    edited(scheme_.edit([](SchemeEditor& editor) {
        editor.Redo();
        return true;
    }));
}
