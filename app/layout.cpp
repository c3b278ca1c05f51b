// The window's controls and their arrangement, with the captions, initial texts
// and focus order of each page.
#include <algorithm>
#include <string_view>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "colorgrid.h"
#include "files.h"
#include "mainform.h"
#include "scheme.h"

namespace {

// Builds the form's whole widget tree and stores the pointers in members that the rest of the form
// works through. The constructor runs CreateLayout before FormCreate, which already selects a list
// row, inserts a progress bar and hooks up the preview button, so these controls must exist by
// then. CreateLayout makes the toolbar, then the tab widget, then the pages, since each page
// builder ends by adding itself to Pages. Many widgets start without a parent and are owned once a
// layout, tab widget or window adopts them. Tab order is chained after that adoption, because Qt
// links only widgets of the same window.
template <typename Widget, typename... Args>
Widget* Named(const char* name, Args&&... args)
{
    // A parent is set only when it is among the forwarded arguments; otherwise the caller must
    // hand the widget to a layout or container, or it stays a separate top-level widget that
    // nobody deletes.
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The ampersand in the caption becomes an Alt shortcut that moves the focus to the buddy, so the
// buddy has to be created before its label.
QLabel* BuddyLabel(const char* name, const QString& caption, QWidget* buddy)
{
    auto* label = Named<QLabel>(name, caption);
    label->setBuddy(buddy);
    return label;
}

// A memo that shows the given number of lines, plus its horizontal scroll bar
// when it has one: the pages' heights follow the desktop font instead of pixels.
void FitMemoHeight(QPlainTextEdit* memo, int lines)
{
    // With a line spacing of 17, a frame of 1 and a document margin of 4, three lines give 3 * 17
    // + 2 * 1 + 2 * 4 = 61 pixels, before any scroll bar.
    int height = lines * memo->fontMetrics().lineSpacing() + 2 * memo->frameWidth() +
                 2 * int(memo->document()->documentMargin());
    // The policy is read here, so Memo must have set it first. BodyEnd gets the extra height;
    // PageTitle, made without scroll bars, does not.
    if (memo->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        height += memo->horizontalScrollBar()->sizeHint().height();
    // A fixed height also keeps the memo from growing with the window, whatever stretch its
    // panel's layout gives it.
    memo->setFixedHeight(height);
}

QPlainTextEdit* Memo(const char* name, const QString& text, bool scrolling)
{
    auto* memo = Named<QPlainTextEdit>(name, text);
    // Tab moves on to the next control instead of inserting a tab character; otherwise the page's
    // tab chain would end in the first memo.
    memo->setTabChangesFocus(true);
    if (scrolling) {
        // Long lines run on past the edge instead of wrapping, so HTML typed here keeps its
        // visible line structure and needs the horizontal bar.
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        // Here the default wrapping at the widget's width stays on, so text beyond the visible
        // height is reached by moving the cursor.
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return memo;
}

// A lowered panel with a caption on top and the memo filling the rest.
QFrame* MemoPanel(const char* name, QLabel* label, QPlainTextEdit* memo)
{
    auto* panel = Named<QFrame>(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(label);
    layout->addWidget(memo, 1);
    return panel;
}

// Widgets stacked top to bottom, a stretch where nullptr stands, and a
// stretch at the foot unless the last one already sits there.
QVBoxLayout* Column(std::initializer_list<QWidget*> widgets)
{
    // The column has no parent yet. Adding it to the panel's grid passes on its ownership and
    // gives its widgets their parent.
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    for (QWidget* widget : widgets) {
        if (widget)
            column->addWidget(widget);
        else
            column->addStretch(1);
    }
    // One nullptr anywhere suppresses the stretch at the end. {Label6, ElementList} gets it and
    // stays together at the top; {GroupBox1, nullptr, Foreground} has its stretch in the middle,
    // which pushes Foreground to the bottom.
    if (std::find(widgets.begin(), widgets.end(), nullptr) == widgets.end())
        column->addStretch(1);
    return column;
}

QToolButton* BrowseButton(const char* name, QLineEdit* box)
{
    auto* button = Named<QToolButton>(name);
    button->setText(QStringLiteral("..."));
    // A tool button takes focus by Tab alone by default; this lets a click focus it as well.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(QStringLiteral("Browse..."));
    // The side comes from the line edit's preferred height, so the square button lines up with its
    // field in whatever font the desktop uses.
    const int side = box->sizeHint().height();
    button->setFixedSize(side, side);
    return button;
}

}  // namespace

void TForm1::CreateLayout()
{
    setWindowTitle(QStringLiteral("TessivoHTML - PAS to HTML Converter"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tessivohtml.svg")));
    // Without this the window's dragEnterEvent and dropEvent would not be called.
    setAcceptDrops(true);

    CreateToolBar();

    Pages = Named<QTabWidget>("Pages", this);
    CreateFilesPage();
    CreatePropertiesPage();
    CreateColorsPage();
    Pages->setCurrentWidget(TabSheet1);
    // The window owns the tab widget from here on. FormDestroy takes it back and deletes it, and
    // with it the pages' controls, before the converter goes.
    setCentralWidget(Pages);

    // The two status labels must be in place before FormCreate inserts its progress bar at index
    // 0, to the left of them.
    CreateStatusBar();
    CreateFileDialogs();

    // The minimum size is the form storage's, set when it is created.
    resize(500, 420);
}

void TForm1::CreateToolBar()
{
    ToolBar1 = Named<QToolBar>("ToolBar1", this);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // Prevent, unlike NoContextMenu, keeps the right click from passing on to the main window,
    // whose own menu could hide the toolbar.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->toggleViewAction()->setVisible(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // The run keys Pascal programmers know; each shows in its button's tooltip.
    auto add = [this](const char* name, const QString& caption, const QString& hint, const char* picture,
                      const QKeySequence& key = {}) {
        // The toolbar owns the action and creates its button at once, which is why the button can
        // be looked up a few lines further down.
        auto* action = ToolBar1->addAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(picture))), caption);
        action->setObjectName(QLatin1String(name));
        // An empty sequence, the default used for MyHomeBtn, leaves the action without a shortcut.
        action->setShortcut(key);
        // FileToFile shows "From File to File (F9)", while MyHomeBtn, having no key, shows its
        // bare hint.
        action->setToolTip(key.isEmpty() ? hint
                                         : QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
        QWidget* button = ToolBar1->widgetForAction(action);
        button->setMinimumSize(65, 52);
        // Reachable with Tab too, not only by mouse and key.
        button->setFocusPolicy(Qt::TabFocus);
        return action;
    };
    FileToFile = add("FileToFile", QStringLiteral("File to file"), QStringLiteral("From File to File"), "filetofile",
                     Qt::Key_F9);
    ToolBar1->addSeparator();
    ClipToFile = add("ClipToFile", QStringLiteral("Clip to file"), QStringLiteral("From Clipboard to File"), "clipboard",
                     Qt::SHIFT | Qt::Key_F9);
    CliptoClip = add("CliptoClip", QStringLiteral("Clip to clip"), QStringLiteral("From clipboard to Clipboard"),
                     "clipboard", Qt::CTRL | Qt::Key_F9);
    ToolBar1->addSeparator();
    StopBtn = add("StopBtn", QStringLiteral("Ooops !"), QStringLiteral("Stop the conversion"), "stop", Qt::Key_Escape);
    ToolBar1->addSeparator();
    ViewBtn = add("ViewBtn", QStringLiteral("View result"), QStringLiteral("View conversion result in browser"),
                  "browser", Qt::Key_F5);
    ToolBar1->addSeparator();
    MyHomeBtn = add("MyHomeBtn", QStringLiteral("Homepage"), QStringLiteral("See my homepage ?"), "homepage");
    WhatBtn = add("WhatBtn", QStringLiteral("What"), QStringLiteral("Hmmmm..."), "about", Qt::Key_F1);

    // This action has no button. Adding it to the window itself is what makes its shortcut work.
    QuitAction = new QAction(QStringLiteral("Quit"), this);
    QuitAction->setObjectName(QStringLiteral("QuitAction"));
    QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(QuitAction);
    // Closing goes through closeEvent, which puts off the close while a conversion runs and saves
    // the settings; ending the application directly would bypass that.
    connect(QuitAction, &QAction::triggered, this, &QWidget::close);
    // At the start there is no run to stop and no result to view. A disabled action ignores its
    // shortcut too, so Escape and F5 do nothing until these are enabled.
    StopBtn->setEnabled(false);
    ViewBtn->setEnabled(false);

    // A button click and the shortcut both arrive as triggered, so each command has a single way
    // into its handler.
    connect(FileToFile, &QAction::triggered, this, &TForm1::FileToFileClick);
    connect(ClipToFile, &QAction::triggered, this, &TForm1::ClipToFileClick);
    connect(CliptoClip, &QAction::triggered, this, &TForm1::CliptoClipClick);
    connect(StopBtn, &QAction::triggered, this, &TForm1::StopBtnClick);
    connect(ViewBtn, &QAction::triggered, this, &TForm1::ViewBtnClick);
    connect(MyHomeBtn, &QAction::triggered, this, &TForm1::MyHomeClick);
    connect(WhatBtn, &QAction::triggered, this, &TForm1::WhatBtnClick);
}

void TForm1::CreateFilesPage()
{
    TabSheet1 = Named<QWidget>("TabSheet1");
    // This text and the one in Output are starting values: before the window first appears,
    // showEvent restores the stored state and may then put the command line's file in both.
    Input = Named<QLineEdit>("Input", InitialSourcePath());
    Label4 = BuddyLabel("Label4", QStringLiteral("&Source File"), Input);
    SpeedButton1 = BrowseButton("SpeedButton1", Input);
    Output = Named<QLineEdit>("Output", InitialOutputPath());
    Label5 = BuddyLabel("Label5", QStringLiteral("&Output File"), Output);
    SpeedButton2 = BrowseButton("SpeedButton2", Output);
    ConfirmOvr = Named<QCheckBox>("ConfirmOvr", QStringLiteral("Confirm overwite when output file exists"));
    ConfirmOvr->setChecked(true);

    auto* layout = new QGridLayout(TabSheet1);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(3);
    layout->addWidget(Label4, 0, 0, 1, 2);
    layout->addWidget(Input, 1, 0);
    layout->addWidget(SpeedButton1, 1, 1);
    // Rows 2, 5 and 7 hold no widget; their minimum height of 4 pixels separates the groups of
    // controls.
    layout->setRowMinimumHeight(2, 4);
    layout->addWidget(Label5, 3, 0, 1, 2);
    layout->addWidget(Output, 4, 0);
    layout->addWidget(SpeedButton2, 4, 1);
    layout->setRowMinimumHeight(5, 4);
    layout->addWidget(ConfirmOvr, 6, 0, 1, 2);
    layout->setRowMinimumHeight(7, 4);
    layout->addWidget(CreateOutputGroup(), 8, 0, 1, 2);
    // The empty last row takes all spare height, so the controls stay together at the top when the
    // window grows.
    layout->setRowStretch(9, 1);
    // This has to follow the addWidget calls, which give the controls their common parent. The
    // three setTabOrder calls after it continue the same chain from ConfirmOvr into the output
    // group.
    ChainTabOrder({Input, SpeedButton1, Output, SpeedButton2, ConfirmOvr});
    setTabOrder(ConfirmOvr, OutputFormat);
    setTabOrder(OutputFormat, Fragment);
    setTabOrder(Fragment, LineNumbers);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    Pages->addTab(TabSheet1, QStringLiteral("Files"));
}

void TForm1::CreatePropertiesPage()
{
    TabSheet2 = Named<QWidget>("TabSheet2");
    PageTitle = Memo("PageTitle", QStringLiteral("Howdy !!! Greetings from TessivoHTML :-)"), false);
    BodyStart = Memo("BodyStart",
                     QStringLiteral("<H1><CENTER>My Custom Heading</CENTER></H1>\n"
                                    "\n"
                                    "<P>I can freely enter any information that will appear at the top of the\n"
                                    "page.</P>\n"
                                    "\n"
                                    "<HR>"),
                     true);
    BodyEnd = Memo("BodyEnd",
                   QStringLiteral("<HR>\n"
                                  "Put your <B>Custom Footer</B> in here, and "
                                  "<FONT COLOR=\"RED\"><STRONG>Enjoy !</STRONG></FONT>"),
                   true);
    // PageTitle and BodyEnd are pinned to one and three lines. BodyStart is left free, and its
    // panel alone has a stretch below, so it absorbs changes in the window's height.
    FitMemoHeight(PageTitle, 1);
    FitMemoHeight(BodyEnd, 3);

    Label1 = BuddyLabel("Label1", QStringLiteral("Page &Title (do not use tags in here)"), PageTitle);
    Label2 = BuddyLabel("Label2", QStringLiteral("&Beginning Text (can use tags, but do not mess with it..)"), BodyStart);
    Label3 = BuddyLabel("Label3", QStringLiteral("&Ending Text"), BodyEnd);
    Panel1 = MemoPanel("Panel1", Label1, PageTitle);
    Panel3 = MemoPanel("Panel3", Label2, BodyStart);
    Panel4 = MemoPanel("Panel4", Label3, BodyEnd);

    auto* layout = new QVBoxLayout(TabSheet2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Panel1);
    layout->addWidget(Panel3, 1);
    layout->addWidget(Panel4);
    ChainTabOrder({PageTitle, BodyStart, BodyEnd});
    Pages->addTab(TabSheet2, QStringLiteral("HTML Properties"));
}

void TForm1::CreateColorsPage()
{
    TabSheet3 = Named<QWidget>("TabSheet3");
    Panel2 = Named<QFrame>("Panel2");
    Panel2->setFrameShape(QFrame::NoFrame);
    // The order counts: the controls need Panel2 as the parent of PreviewBtn, the arranging needs
    // the controls, and the page layout below needs SyntaxTest.
    CreateSchemeControls();
    ArrangeSchemePanel();
    CreatePreviewView();

    auto* page = new QVBoxLayout(TabSheet3);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(Panel2);
    page->addWidget(SyntaxTest, 1);
    // PreviewBtn is in the chain although hidden; Tab passes over hidden widgets.
    ChainTabOrder({ColorSpeedSetting, ElementList, ColorGrid, Bold, Italic, Underline, Strike, Foreground, PreviewBtn});
    Pages->addTab(TabSheet3, QStringLiteral("Colors"));
}

void TForm1::CreateSchemeControls()
{
    ColorSpeedSetting = Named<QComboBox>("ColorSpeedSetting");
    ColorSpeedSetting->setEditable(false);
    // The position in this list is the index that is saved and loaded as the user's choice, so
    // reordering the names would change what a stored index selects.
    for (std::string_view name : SpeedSettingNames)
        ColorSpeedSetting->addItem(QString::fromUtf8(name.data(), qsizetype(name.size())));
    Label8 = BuddyLabel("Label8", QStringLiteral("Color &SpeedSettings"), ColorSpeedSetting);

    ElementList = Named<QListWidget>("ElementList");
    ElementList->setSelectionMode(QAbstractItemView::SingleSelection);
    ElementList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is filled before it is measured, because the size hints below come from its items.
    for (std::string_view caption : ElementCaptions)
        ElementList->addItem(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    // Room for all eight entries in the desktop font, never less than the
    // designed 97 x 109.
    const int frame = 2 * ElementList->frameWidth();
    // With a frame of 2 and eight rows of 17 pixels the height is 8 * 17 + 2 = 138; rows of 12
    // pixels would give 98, and the minimum of 109 applies.
    ElementList->setFixedSize(std::max(97, ElementList->sizeHintForColumn(0) + frame + 8),
                              std::max(109, ElementList->sizeHintForRow(0) * ElementList->count() + frame));
    Label6 = BuddyLabel("Label6", QStringLiteral("&Element"), ElementList);

    ColorGrid = Named<TColorGrid>("ColorGrid");
    ColorGrid->setFixedSize(ColorGrid->sizeHint());
    Label7 = BuddyLabel("Label7", QStringLiteral("&Color"), ColorGrid);

    GroupBox1 = Named<QGroupBox>("GroupBox1", QStringLiteral("Text Attributes"));
    Bold = Named<QCheckBox>("Bold", QStringLiteral("&Bold"));
    Italic = Named<QCheckBox>("Italic", QStringLiteral("&Italic"));
    Underline = Named<QCheckBox>("Underline", QStringLiteral("&Underline"));
    // The shortcut letter is K because S already belongs to the speed settings on this page. Two
    // visible controls sharing a letter would make Alt plus that letter merely move between them.
    Strike = Named<QCheckBox>("Strike", QStringLiteral("Stri&keout"));
    auto* attributes = new QVBoxLayout(GroupBox1);
    attributes->setSpacing(2);
    for (QCheckBox* box : {Bold, Italic, Underline, Strike})
        attributes->addWidget(box);
    Foreground = Named<QCheckBox>("Foreground", QStringLiteral("&Default color"));

    // Never shown: the preview is started by clicking it.
    PreviewBtn = Named<QPushButton>("PreviewBtn", QStringLiteral("&Preview"), Panel2);
    // A hidden button still reacts to click(), which is how the preview scheduler starts it; a
    // disabled one would not. No layout adopts it, so Panel2 is passed as its parent to own it.
    PreviewBtn->hide();
}

void TForm1::ArrangeSchemePanel()
{
    // Three columns under the speed-setting row: the list, the grid, and the
    // attributes with the default-colour box at the foot of the list.
    auto* layout = new QGridLayout(Panel2);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(8);
    layout->addWidget(Label8, 0, 0);
    layout->addWidget(ColorSpeedSetting, 0, 1, 1, 2);
    layout->addLayout(Column({Label6, ElementList}), 1, 0);
    layout->addLayout(Column({Label7, ColorGrid}), 1, 1);
    layout->addLayout(Column({GroupBox1, nullptr, Foreground}), 1, 2);
    // Column 3 is empty and takes the spare width, which keeps the three filled columns at the
    // left in their natural size.
    layout->setColumnStretch(3, 1);
    // The fixed vertical policy holds the panel at its preferred height and leaves the rest of the
    // page to the preview.
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TForm1::CreatePreviewView()
{
    SyntaxTest = Named<QWebEngineView>("SyntaxTest");
    SyntaxTest->setMinimumSize(50, 50);
    // A page before the window is first shown: the view's first page makes Qt
    // give the window a GPU surface, and after the show that means destroying
    // and re-creating the window, which blanks the screen for a moment.
    SyntaxTest->setHtml(QString());
}

// Links each widget to the one before it: {PageTitle, BodyStart, BodyEnd} gives two calls,
// PageTitle to BodyStart and BodyStart to BodyEnd. A list of one widget or none changes nothing.
void TForm1::ChainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

void TForm1::CreateStatusBar()
{
    StatusBar = Named<QStatusBar>("StatusBar", this);
    // The numbers in the two object names match the indexes StatusPanelText accepts, 1 for the
    // mode and 2 for the status text.
    FModePanel = Named<QLabel>("StatusPanel1");
    FModePanel->setAlignment(Qt::AlignCenter);
    FModePanel->setMinimumWidth(50);
    FStatusPanel = Named<QLabel>("StatusPanel2");
    StatusBar->addWidget(FModePanel);
    // The stretch gives this label the width left over by the others. Text too long for it can
    // still be read in the tooltip that SetStatusText sets.
    StatusBar->addWidget(FStatusPanel, 1);
    setStatusBar(StatusBar);
}

void TForm1::CreateFileDialogs()
{
    // Both dialogs are made once, with the window as the parent that deletes them.
    OpenPasDlg = Named<QFileDialog>("OpenPasDlg", this, QStringLiteral("Open PAS File to convert"));
    OpenPasDlg->setAcceptMode(QFileDialog::AcceptOpen);
    OpenPasDlg->setFileMode(QFileDialog::ExistingFile);
    // The first filter is the one selected at the start, so the broadest Pascal pattern leads the
    // list.
    OpenPasDlg->setNameFilters({
        QStringLiteral("Pascal Sources (*.pas *.pp *.p *.inc *.dpr *.dpk *.lpr)"),
        QStringLiteral("Pascal Source (*.pas)"),
        QStringLiteral("Delphi Project (*.dpr)"),
        QStringLiteral("Delphi Package (*.dpk)"),
        QStringLiteral("All Delphi Files (*.pas *.dpr *.dpk)"),
        QStringLiteral("All Files (*)"),
    });

    OpenHTMLDlg = Named<QFileDialog>("OpenHTMLDlg", this, QStringLiteral("Choose the HTML Output File"));
    OpenHTMLDlg->setAcceptMode(QFileDialog::AcceptSave);
    // The output file need not exist yet, whereas the source dialog accepts only an existing file.
    OpenHTMLDlg->setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets this one, so "page" becomes "page.htm", while "page.html"
    // is kept.
    OpenHTMLDlg->setDefaultSuffix(QStringLiteral("htm"));
    OpenHTMLDlg->setNameFilters({
        QStringLiteral("HTML Files (*.htm *.html)"),
        QStringLiteral("All Files (*)"),
    });
}
