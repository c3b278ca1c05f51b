// Every text the window shows goes through the translation: with the German
// translation loaded, no English text is left, and failures are worded in
// German too.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMultiMap>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include "app/widgets/colorgrid.h"
#include "app/mainwindow.h"
#include "privatestore.h"
#include "settings/scheme.h"
#include "windowfixture.h"

namespace {

// Builds windows with and without the German translation and compares what they show, then checks
// that the captions fit and that Alt letters are unambiguous. ShownTexts, CutCaptions and
// Mnemonics each walk the window's children and return plain lists or maps, which the tests judge.
// A translator is installed before the window that should be German is built and removed before
// the test ends, as it is a local object and applies to the whole application.
// ForEveryPageInBothLanguages does this for the layout tests and shows one page at a time, since
// those checks look at visible controls only.
QStringList ShownTexts(const MainWindow& window)
{
    QStringList texts{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Qt's own dialogs have Qt's translations.
        bool insideDialog = false;
        // The walk starts at the widget itself, so a tab bar is skipped along with its children;
        // the tab captions are taken from the QTabWidget further down.
        for (QWidget* p = w; p; p = p->parentWidget())
            insideDialog = insideDialog || p->inherits("QFileDialog") || p->inherits("QTabBar");
        if (insideDialog)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (auto* menu = qobject_cast<QMenu*>(w))
            texts << menu->title();
        // Added for each widget even when empty. Two windows with the same widgets thus give lists
        // of the same length, with matching texts at the same index.
        texts << w->accessibleName() << w->accessibleDescription() << w->toolTip();
    }
    for (QAction* a : window.findChildren<QAction*>()) {
        bool qtOwn = false;
        // An action is not a widget, so the walk starts at its parent and goes up through plain
        // objects.
        for (QObject* p = a->parent(); p; p = p->parent())
            qtOwn = qtOwn || p->inherits("QFileDialog");
        if (!qtOwn)
            texts << a->text() << a->iconText() << a->toolTip();
    }
    return texts;
}

using Translation = PrivateStoreTest;

TEST_F(Translation, TheGermanWindowShowsNoEnglishText)
{
    // The window is a temporary that is gone when this statement ends, so it takes its texts
    // before the translator is installed and does not live on beside the German one.
    const QStringList english = ShownTexts(MainWindow());
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/tessivohtml_de.qm")));
    QCoreApplication::installTranslator(&german);
    const QStringList translated = ShownTexts(MainWindow());
    QCoreApplication::removeTranslator(&german);

    // The loop below compares by index, which makes sense, and stays within the second list, only
    // if both have the same length.
    ASSERT_EQ(english.size(), translated.size());
    // Names and words that are the same in both languages.
    const QStringList same{"TessivoHTML", "...", "Homepage", "&Homepage", "Format", "Fo&rmat", "Symbol",
                           "Assembler", "Status", "Element", "Hmmmm...", "Hmmmm... (F1)", "F > F", "C > F", "C > C", "FG"};
    QStringList untranslated;
    for (qsizetype i = 0; i < english.size(); ++i) {
        const QString& text = english[i];
        // Equal texts are suspect only if they hold two ASCII letters in a row, so "..." or a
        // single letter passes. Texts that start with a slash are taken for paths and pass too.
        if (text == translated[i] && text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))) &&
            !same.contains(text) && !text.startsWith(QLatin1String("/")))
            untranslated << text;
    }
    // A text shown in several places, or as both the text and the tool tip of an action, is
    // reported once.
    untranslated.removeDuplicates();
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join('\n').toStdString();

    // The element names and the colours, shown from tables of their own.
    for (std::string_view caption : ElementCaptions)
        EXPECT_FALSE(german.translate("Scheme", std::string(caption).c_str()).isEmpty()) << caption;
    // The translator is asked directly and gives an empty string when it has no entry, so this
    // finds a missing name even if no control shows it.
    for (std::string_view name : SpeedSettingNames)
        EXPECT_FALSE(german.translate("Scheme", std::string(name).c_str()).isEmpty()) << name;
    // CellName is called outside any window and must find the installed translator at the moment
    // of the call.
    QCoreApplication::installTranslator(&german);
    EXPECT_EQ(ColorGrid::CellName(15), QStringLiteral("Weiß"));
    QCoreApplication::removeTranslator(&german);
}

}  // namespace

namespace {

using GermanWindow = WindowFixture;

TEST_F(GermanWindow, SaysWhatFailedInGerman)
{
    // The fixture's window already stands when the translator is installed, so this tests messages
    // that are worded when the failure happens.
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/tessivohtml_de.qm")));
    QCoreApplication::installTranslator(&german);
    // Each row leaves empty what its command does not use: the first names a source that does not
    // exist, the second only fills the clipboard.
    const struct {
        const char* name;
        Command command;
        QString source;
        QString clipboard;
        QString expected;
    } cases[] = {
        {"a missing source", Command::FileToFile, path("missing.pas"), {},
         QStringLiteral("„%1“ kann nicht geöffnet werden: Datei oder Verzeichnis nicht gefunden").arg(path("missing.pas"))},
        {"an HTML clipboard", Command::ClipToClip, {}, QStringLiteral("<html><body>x</body></html>"),
         QStringLiteral("Die Quelle ist bereits eine HTML-Seite")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->errors.clear();
        if (!c.clipboard.isEmpty())
            QGuiApplication::clipboard()->setText(c.clipboard);
        useFiles(c.source, path("out.htm"));
        EXPECT_TRUE(run(c.command));
        // Comparing the whole list also makes sure that the failure is reported once. The status
        // line must carry the same wording as the dialog.
        EXPECT_EQ(dialogs->errors, QStringList{c.expected});
        EXPECT_EQ(PartOf<StatusFields>(*window).status(), c.expected);
    }
    QCoreApplication::removeTranslator(&german);
}

}  // namespace

namespace {

// The captions whose controls are narrower than the caption needs.
QStringList CutCaptions(QWidget& window)
{
    QStringList cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Controls on the pages not in front are invisible and are passed over, so a caller has to
        // bring up each page in turn.
        if (!w->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        // A control of a fixed size (the browse buttons) was made to fit.
        if (text.isEmpty() || w->objectName().startsWith(QLatin1String("StatusPanel")) ||
            w->minimumSize() == w->maximumSize())
            continue;
        // sizeHint is the width the control asks for with its caption and margins. A button 60
        // wide that asks for 72 is listed with "(60 of 72)" after its text.
        if (w->width() < w->sizeHint().width())
            cut << QStringLiteral("%1 (%2 of %3)").arg(text).arg(w->width()).arg(w->sizeHint().width());
    }
    return cut;
}

// Shows a window at its smallest size in English, then in German, and hands
// each of its three pages, shown, to check.
void ForEveryPageInBothLanguages(const std::function<void(MainWindow&, int page)>& check)
{
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/tessivohtml_de.qm")));
    // English comes first, before the translator is installed, and the German round removes it
    // again at its end.
    for (const bool inGerman : {false, true}) {
        SCOPED_TRACE(inGerman ? "German" : "English");
        if (inGerman)
            QCoreApplication::installTranslator(&german);
        {
            // The inner block destroys the window before the translator is removed, so it is
            // German for its whole life.
            MainWindow window;
            window.show();
            window.resize(window.minimumSize());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // The least width may grow past 530 when longer captions need it, while the least
            // height must be exactly 420 in both languages.
            EXPECT_GE(window.minimumWidth(), 530);
            EXPECT_EQ(window.minimumHeight(), 420);
            for (int page = 0; page < 3; ++page) {
                // Adding the page number works only while the three page commands follow each
                // other in the enumeration, beginning with ShowFiles.
                PartOf<WindowActions>(window).action(WindowActions::Command(WindowActions::ShowFiles + page))->trigger();
                // Lets the page change and its layout take effect before check measures anything.
                QApplication::processEvents();
                check(window, page);
            }
        }
        if (inGerman)
            QCoreApplication::removeTranslator(&german);
    }
}

TEST_F(Translation, EveryCaptionFitsTheSmallestWindowInBothLanguages)
{
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the captions that are cut.
    ForEveryPageInBothLanguages(
        [](MainWindow& window, int page) { EXPECT_EQ(CutCaptions(window), QStringList()) << "page " << page; });
}

// The letters that Alt and a letter reach on a page: its labels' and buttons'
// and the menu bar's, each with what it belongs to.
QMultiMap<QChar, QString> Mnemonics(QWidget& window)
{
    // A multimap keeps each text that claims a letter, so a clash can be reported with the
    // controls that share it.
    QMultiMap<QChar, QString> letters;
    const auto add = [&letters](const QString& text) {
        // Stops one short of the end, so that a text ending in an ampersand is not read past its
        // last character.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            // "&Homepage" gives h, in lower case because Alt and a letter ignore case. A doubled
            // ampersand stands for the character itself and gives no letter.
            if (text[i + 1] != QLatin1Char('&'))
                letters.insert(text[i + 1].toLower(), text);
            // Steps over the character after the ampersand, so the second one of a doubled pair is
            // not taken for the start of a mnemonic.
            ++i;
        }
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        // A label's letter moves the focus to its buddy, so a label without one has no letter that
        // could clash.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
    }
    // The menu bar is there on each page, so its letters compete with those of whichever page is
    // shown.
    for (QAction* menu : window.findChild<QMenuBar*>()->actions())
        add(menu->text());
    return letters;
}

TEST_F(Translation, EveryLetterOfAPageReachesOneControlInBothLanguages)
{
    ForEveryPageInBothLanguages([](MainWindow& window, int page) {
        const QMultiMap<QChar, QString> letters = Mnemonics(window);
        // Two texts such as "Fo&rmat" and "&Reset" on one page would give r a count of 2, and the
        // message would name both.
        for (const QChar letter : letters.uniqueKeys())
            EXPECT_EQ(letters.count(letter), 1)
                << "page " << page << ": " << QStringList(letters.values(letter)).join(" | ").toStdString();
    });
}

}  // namespace
