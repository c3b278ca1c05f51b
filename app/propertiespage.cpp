/*
 * Builds a page of three captioned text boxes and hands their contents over as bytes for the
 * document. Each box is made by Memo, given its height by FitMemoHeight where that is fixed, and
 * wrapped by MemoPanel; texts() then reads all three through DocumentText. Nothing is cached, so
 * texts() returns what the boxes hold at the moment of the call.
 */
#include "propertiespage.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* Memo(const char* name, const QString& text, bool scrolling)
{
    auto* memo = new QPlainTextEdit(text);
    memo->setObjectName(QLatin1String(name));
    // Tab moves on to the next box instead of typing a tab character, which the Tab order set in
    // the constructor relies on.
    memo->setTabChangesFocus(true);
    const Qt::ScrollBarPolicy bars = scrolling ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    memo->setHorizontalScrollBarPolicy(bars);
    memo->setVerticalScrollBarPolicy(bars);
    // Without scroll bars the lines go on wrapping at the box's width, so long text stays within
    // it.
    if (scrolling)
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

// A memo that shows the given number of lines, plus its horizontal scroll bar
// when it has one: the page's heights follow the desktop font instead of pixels.
void FitMemoHeight(QPlainTextEdit* memo, int lines)
{
    // With a line spacing of 16, a frame of 1 and a document margin of 4, three lines need 48 + 2
    // + 8 = 58 pixels, before any scroll bar.
    int height = lines * memo->fontMetrics().lineSpacing() + 2 * memo->frameWidth() +
                 2 * int(memo->document()->documentMargin());
    if (memo->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        height += memo->horizontalScrollBar()->sizeHint().height();
    memo->setFixedHeight(height);
}

// A lowered panel with a caption on top and the memo filling the rest.
QFrame* MemoPanel(const QString& caption, QPlainTextEdit* memo)
{
    auto* label = new QLabel(caption);
    // The caption's & letter puts the cursor into the memo through this link.
    label->setBuddy(memo);
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(label);
    layout->addWidget(memo, 1);
    return panel;
}

// The editor separates lines with a bare LF, so "a", LF, "b" leaves here as "a", CR LF, "b".
std::string DocumentText(const QPlainTextEdit* memo)
{
    QByteArray text = memo->toPlainText().toUtf8();
    text.replace("\n", "\r\n");
    return text.toStdString();
}

}  // namespace

PropertiesPage::PropertiesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet2"));
    // The object names are those the stored values are kept under.
    titleEdit_ = Memo("PageTitle", tr("Howdy !!! Greetings from TessivoHTML :-)"), false);
    bodyStartEdit_ = Memo("BodyStart",
                          tr("<H1><CENTER>My Custom Heading</CENTER></H1>\n"
                             "\n"
                             "<P>I can freely enter any information that will appear at the top of the\n"
                             "page.</P>\n"
                             "\n"
                             "<HR>"),
                          true);
    bodyEndEdit_ = Memo("BodyEnd",
                        tr("<HR>\n"
                           "Put your <B>Custom Footer</B> in here, and "
                           "<FONT COLOR=\"RED\"><STRONG>Enjoy !</STRONG></FONT>"),
                        true);
    // Only the title and the ending text get a fixed height; the beginning text has the stretch in
    // the layout below and takes what is left.
    FitMemoHeight(titleEdit_, 1);
    FitMemoHeight(bodyEndEdit_, 3);
    titleEdit_->setAccessibleDescription(tr("The page's title, plain text"));
    bodyStartEdit_->setAccessibleDescription(tr("HTML written before the listing"));
    bodyEndEdit_->setAccessibleDescription(tr("HTML written after the listing"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(MemoPanel(tr("Page &Title (do not use tags in here)"), titleEdit_));
    layout->addWidget(MemoPanel(tr("&Beginning Text (can use tags, but do not mess with it..)"), bodyStartEdit_), 1);
    layout->addWidget(MemoPanel(tr("&Ending Text"), bodyEndEdit_));
    setTabOrder(titleEdit_, bodyStartEdit_);
    setTabOrder(bodyStartEdit_, bodyEndEdit_);
}

PageTexts PropertiesPage::texts() const
{
    // The order must follow the fields of PageTexts: all three are strings, so a swap would still
    // compile.
    return {DocumentText(titleEdit_), DocumentText(bodyStartEdit_), DocumentText(bodyEndEdit_)};
}
