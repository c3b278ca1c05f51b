// The Output group and the rich clipboard of the real window: every command,
// the preview and View result make the chosen kind of result, and "Clip to
// clip" leaves the page as text and the inline listing as HTML.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTimer>

#include "app/previewpane.h"
#include "settings/scheme.h"
#include "settings/userstore.h"
#include "windowfixture.h"

namespace {

// The length is passed along, so a zero byte inside the string is copied like any other instead of
// ending the array, as it would if the constructor were given just the char pointer.
QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Tests built on this fixture set the Output group through showChoice() or the keyboard, run a
// command and compare the result with expected(), which is given the source and the options. Where
// whole byte arrays are compared, a single differing character fails the test.
class OutputTest : public WindowFixture {
protected:
    // Looked up through window on each call and not kept in a member, because some tests close the
    // window and call open(); a reference held from before might not belong to the window now
    // shown.
    OutputGroup& output() const { return PartOf<FilesPage>(*window).output(); }

    // The inline listing of the source in a div of the listing's colours.
    QByteArray expectedClipboardHtml(const std::string& source, const QByteArray& colors,
                                     TReading reading = TReading::Modern) const
    {
        // These options are set by hand and not taken from the group's choice: the clipboard's
        // HTML part must not follow the chosen format or line numbers. The reading is the one
        // setting both parts share, so it is a parameter.
        TOutputOptions listing;
        listing.Format = TOutputFormat::Inline;
        listing.Fragment = true;
        listing.Reading = reading;
        // The colours arrive as ready CSS because they depend on the scheme in use: the default
        // scheme gives "color:#000000;background:#ffffff", Twilight gives
        // "color:#ffffff;background:#000000".
        return "<meta charset=\"utf-8\"><div style=\"" + colors + "\">" + expected(source, listing) + "</div>";
    }

    // A built-in scheme, picked in its combo box by key.
    void pick(int speedSetting)
    {
        // The combo box is on the Colors page, so that page is shown before the box is given the
        // focus and the keys; the last step goes back to the Files page.
        action(Command::ShowColors)->trigger();
        auto* box = window->findChild<QWidget*>(QStringLiteral("ColorSpeedSetting"));
        box->setFocus();
        // Each Down moves one entry from the current one, so the argument is the scheme's index
        // just as long as the box still stands on its first entry. From there pick(3) passes
        // Classic and Twilight and ends on Ocean. A second call in the same test would count from
        // where the first one stopped.
        for (int i = 0; i < speedSetting; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        action(Command::ShowFiles)->trigger();
    }
};

TEST_F(OutputTest, GroupStartsClassicAndOffersLineNumbersForHtml5Only)
{
    for (const char* name : {"OutputGroup", "OutputFormat", "Fragment", "LineNumbers"})
        EXPECT_NE(window->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(output().choice(), TOutputChoice());
    auto* lineNumbers = window->findChild<QWidget*>(QStringLiteral("LineNumbers"));
    EXPECT_FALSE(lineNumbers->isEnabled());
    PreviewScheduler& preview = PartOf<ColorsPage>(*window).preview().scheduler();

    // By key: Alt+R reaches the format, Down picks the next one.
    preview.markCurrent();
    mnemonic(Qt::Key_R);
    // The mnemonic has moved the focus to the format box, so the key is sent to whatever widget
    // holds the focus. This fails if Alt+R leads anywhere else.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(output().choice().Format, TOutputFormat::Inline);
    EXPECT_EQ(preview.state(), PreviewScheduler::Stale);
    EXPECT_TRUE(lineNumbers->isEnabled());
    mnemonic(Qt::Key_L);
    EXPECT_TRUE(output().choice().Options().LineNumbers);

    // Back to classic: the box is off but keeps its mark, which is not applied.
    output().showChoice({TOutputFormat::Classic, false, true});
    EXPECT_FALSE(lineNumbers->isEnabled());
    EXPECT_TRUE(output().choice().LineNumbers);
    EXPECT_FALSE(output().choice().Options().LineNumbers);

    preview.markCurrent();
    mnemonic(Qt::Key_G);
    EXPECT_TRUE(output().choice().Fragment);
    EXPECT_EQ(preview.state(), PreviewScheduler::Stale);

    // Alt+D reaches the reading, modern first.
    EXPECT_EQ(output().choice().Reading, TReading::Modern);
    preview.markCurrent();
    mnemonic(Qt::Key_D);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(output().choice().Reading, TReading::Classic);
    EXPECT_EQ(output().choice().Options().Reading, TReading::Classic);
    EXPECT_EQ(preview.state(), PreviewScheduler::Stale);
}

TEST_F(OutputTest, ChoiceSurvivesARestart)
{
    // The format, both boxes and the reading all differ from their defaults here. A value that was
    // not stored, or not read back, would return as its default and break the comparison at the
    // end.
    const TOutputChoice chosen{TOutputFormat::Css, true, true, TReading::Classic};
    output().showChoice(chosen);
    // Closing the window is what writes the settings, so they are read after this line and before
    // the next open(). Booleans are compared as the text "true", the form in which they read back.
    window->close();
    {
        const auto settings = OpenUserSettings();
        EXPECT_EQ(settings->value("Output/Format").toString(), "css");
        EXPECT_EQ(settings->value("Output/Reading").toString(), "classic");
        EXPECT_EQ(settings->value("Output/Fragment").toString(), "true");
        EXPECT_EQ(settings->value("Output/LineNumbers").toString(), "true");
        EXPECT_TRUE(settings->contains("MainForms/Input.Text"));
    }
    open();
    EXPECT_EQ(output().choice(), chosen);
    // The enabled state is not stored itself; it has to follow from the restored format, which is
    // not the classic one.
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("LineNumbers"))->isEnabled());
}

TEST_F(OutputTest, EveryCommandMakesTheChosenFormat)
{
    pick(3);  // Ocean
    const QString source = path("hello.pas");
    WriteBytes(source, PascalSource);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(PascalSource));
    // Without this a command whose output file already exists would stop to ask before writing.
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);

    const TOutputChoice choices[] = {
        {TOutputFormat::Classic, false, false}, {TOutputFormat::Classic, true, true},
        {TOutputFormat::Inline, false, true},   {TOutputFormat::Inline, true, false},
        {TOutputFormat::Css, false, false},     {TOutputFormat::Css, true, true},
        {TOutputFormat::Css, false, false, TReading::Classic},
    };
    // The readings tell a directive from a comment.
    const std::string directive = std::string(PascalSource) + "{$I x}";
    // Entries 4 and 6 differ in nothing but the reading. If both made the same page of a source
    // with a directive, the seventh choice would prove no more than the fifth, so the difference
    // is checked before the loop.
    EXPECT_NE(expected(directive, choices[4].Options()), expected(directive, choices[6].Options()));
    int round = 0;
    for (const TOutputChoice& choice : choices) {
        output().showChoice(choice);
        // One expected page serves the three commands: the file and the clipboard hold the same
        // source, so where it came from must not change the result.
        const QByteArray page = expected(PascalSource, choice.Options());
        for (Command command : {Command::FileToFile, Command::ClipToFile, Command::ClipToClip}) {
            SCOPED_TRACE(FormatName(choice.Format).data() + std::string(choice.Fragment ? " fragment " : " page ") +
                         action(command)->objectName().toStdString());
            // The counter runs through both loops, seven choices times three commands, giving
            // out1.htm to out21.htm. No command can then pass by finding the page an earlier round
            // wrote.
            const QString out = path(("out" + std::to_string(++round) + ".htm").c_str());
            useFiles(source, out);

            ASSERT_TRUE(run(command));

            ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
            if (command == Command::ClipToClip) {
                const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
                ASSERT_NE(mime, nullptr);
                EXPECT_EQ(mime->text().toUtf8(), page);
                // Whatever the format, the HTML part is the inline listing.
                EXPECT_EQ(mime->html().toUtf8(), expectedClipboardHtml(PascalSource, "color:#0000ff;background:#00ffff"));
                // The command has just replaced the clipboard with its result. Without putting the
                // source back, the next choice's ClipToFile would convert that result and not the
                // Pascal text.
                QGuiApplication::clipboard()->setText(QString::fromLatin1(PascalSource));
            } else {
                EXPECT_EQ(ReadBytes(out), page);
            }
        }
    }
}

TEST_F(OutputTest, ClipToClipPutsThePageAsTextAndTheInlineListingAsHtml)
{
    pick(2);  // Twilight: light text on black
    // Css with line numbers makes the text part differ from the inline listing in both format and
    // content, so swapping the two parts could not go unnoticed.
    output().showChoice({TOutputFormat::Css, false, true});
    // The literal is split before "e" because a hex escape takes every hex digit that follows:
    // "\x9fe" would be read as one value too large for a char. The text also has the three
    // characters HTML must escape, and letters outside ASCII.
    const QString text = QString::fromUtf8("unit Gr\xc3\xbc\xc3\x9f" "e; { caf\xc3\xa9 <&> }\nbegin end.\n");
    const std::string source = text.toStdString();
    QGuiApplication::clipboard()->setText(text);

    ASSERT_TRUE(run(Command::ClipToClip));

    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasText());
    EXPECT_TRUE(mime->hasHtml());
    EXPECT_EQ(mime->text().toUtf8(), expected(source, output().choice().Options()));
    const QByteArray html = mime->html().toUtf8();
    EXPECT_EQ(html, expectedClipboardHtml(source, "color:#ffffff;background:#000000"));
    EXPECT_TRUE(html.contains("caf\xc3\xa9 &lt;&amp;&gt;"));
    // A class attribute would mean the Css output had got into the HTML part. That part has to
    // carry its colours in the markup, since it is pasted without a style sheet.
    EXPECT_FALSE(html.contains("class="));

    // View result shows the page, not the listing.
    action(Command::ViewResult)->trigger();
    ASSERT_EQ(dialogs->urls.size(), 1);
    EXPECT_EQ(ReadBytes(dialogs->urls.constLast().toLocalFile()), mime->text().toUtf8());
}

TEST_F(OutputTest, ClipToClipReadsBothPartsInTheStoredReading)
{
    // "Name" after a dot, "{$R+}" after a symbol: the readings differ in both.
    const std::string source = "x := Obj.Name;{$R+}\n";
    // The choice is otherwise the default one, so the text part is a classic page and the HTML
    // part an inline listing. Both must follow the same reading although they are made in
    // different formats.
    for (TReading reading : {TReading::Classic, TReading::Modern}) {
        TOutputChoice choice;
        choice.Reading = reading;
        output().showChoice(choice);
        QGuiApplication::clipboard()->setText(QString::fromStdString(source));

        ASSERT_TRUE(run(Command::ClipToClip));

        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        EXPECT_EQ(mime->text().toUtf8(), expected(source, choice.Options()));
        EXPECT_EQ(mime->html().toUtf8(), expectedClipboardHtml(source, "color:#000000;background:#ffffff", reading));
    }
}

TEST_F(OutputTest, AFailedOrStoppedClipToClipLeavesTheClipboardAlone)
{
    output().showChoice({TOutputFormat::Inline, true, false});
    auto* held = new QMimeData;
    held->setText(QStringLiteral("<HTML>already a page</HTML>"));
    held->setHtml(QStringLiteral("<b>the user's own</b>"));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here and held is not
    // used again. The checks ask the clipboard for its data anew.
    QGuiApplication::clipboard()->setMimeData(held);

    // run() gives true although the conversion is refused: the failure shows in the recorded
    // errors, not in this result. The text is refused because it starts as an HTML page.
    ASSERT_TRUE(run(Command::ClipToClip));

    EXPECT_EQ(dialogs->errors, QStringList{QStringLiteral("Source stream is already in HTML format")});
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text(), QStringLiteral("<HTML>already a page</HTML>"));
    EXPECT_EQ(mime->html(), QStringLiteral("<b>the user's own</b>"));

    QByteArray longSource = "unit Long;\r\n";
    // Two thousand procedures, such as "procedure P7; begin Value := 7; end;", keep the converter
    // busy long enough for a stop to come while it still has work to do.
    for (int i = 0; i < 2000; ++i)
        longSource += "procedure P" + QByteArray::number(i) + "; begin Value := " + QByteArray::number(i) + "; end;\r\n";
    QGuiApplication::clipboard()->setText(QString::fromLatin1(longSource));
    // Stop is triggered from the runner's own started signal and not after a delay, so it comes at
    // the beginning of the run however fast the machine is. With the window as context object the
    // connection ends when the window does.
    QObject::connect(&PartOf<ConversionRunner>(*window), &ConversionRunner::started, window.get(), [&] { action(Command::Stop)->trigger(); });

    ASSERT_TRUE(run(Command::ClipToClip));

    EXPECT_TRUE(PartOf<StatusFields>(*window).status().startsWith(QStringLiteral("Stopped."))) << PartOf<StatusFields>(*window).status().toStdString();
    // The data is fetched again because the pointer taken before setText() belongs to contents
    // that have been replaced. The long source was set as plain text, so an HTML part could come
    // from nothing but the stopped conversion.
    mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text().toLatin1(), longSource);
    EXPECT_FALSE(mime->hasHtml());
}

TEST_F(OutputTest, PreviewShowsTheChosenFormat)
{
    PreviewPane& preview = PartOf<ColorsPage>(*window).preview();
    output().showChoice({TOutputFormat::Inline, false, true});
    // render() is called directly, so the page file can be read right after it without waiting for
    // the scheduler to act on the stale state.
    preview.render();
    const QByteArray page = ReadBytes(PartOf<PreviewPane>(*window).pageFile());
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n")) << page.toStdString();
    EXPECT_TRUE(page.contains("<span id=\"L21\"")) << page.toStdString();

    // A fragment is shown inside a page of its own, without the page texts.
    output().showChoice({TOutputFormat::Classic, true, false});
    preview.render();
    const QByteArray fragment = ReadBytes(PartOf<PreviewPane>(*window).pageFile());
    EXPECT_TRUE(fragment.startsWith("<!DOCTYPE html>\n")) << fragment.toStdString();
    EXPECT_TRUE(fragment.contains("<PRE STYLE=\"color:")) << fragment.toStdString();
    EXPECT_FALSE(fragment.contains("Howdy"));
}

TEST_F(OutputTest, ViewResultShowsAFragmentInsideAPage)
{
    output().showChoice({TOutputFormat::Css, true, false});
    const QString source = path("hello.pas");
    const QString out = path("hello.htm");
    // These are single-byte characters, not valid UTF-8, and the written fragment keeps them. That
    // is why FragmentPage is given false below, while the UTF-8 fragment from the clipboard is
    // given true.
    WriteBytes(source, "program Gr\xfc\xdf" "e; begin end.\r\n");  // an old Delphi source
    useFiles(source, out);

    ASSERT_TRUE(run(Command::FileToFile));
    action(Command::ViewResult)->trigger();

    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    const QByteArray written = ReadBytes(out);
    EXPECT_TRUE(written.startsWith("<style>")) << written.toStdString();
    ASSERT_EQ(dialogs->urls.size(), 1);
    const QString shown = dialogs->urls.constLast().toLocalFile();
    // The output file must stay the bare fragment the user asked for, so the page around it is
    // written elsewhere, in the folder of the preview's page file.
    EXPECT_NE(shown, out);
    EXPECT_EQ(QFileInfo(shown).absolutePath(), QFileInfo(PartOf<PreviewPane>(*window).pageFile()).absolutePath());
    EXPECT_EQ(ReadBytes(shown), Bytes(FragmentPage(written.toStdString(), false)));

    // A whole page is shown from the file it was written to.
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    output().showChoice({TOutputFormat::Css, false, false});
    ASSERT_TRUE(run(Command::FileToFile));
    action(Command::ViewResult)->trigger();
    // The opened addresses add up over the test, so the sizes 1, 2 and 3 show that each View
    // result opened exactly one page.
    ASSERT_EQ(dialogs->urls.size(), 2);
    EXPECT_EQ(dialogs->urls.constLast(), QUrl::fromLocalFile(out));

    // The clipboard's text is UTF-8, and so is the page its fragment is shown in.
    output().showChoice({TOutputFormat::Inline, true, false});
    QGuiApplication::clipboard()->setText(QString::fromUtf8("program Gr\xc3\xbc\xc3\x9f" "e; begin end."));
    ASSERT_TRUE(run(Command::ClipToClip));
    action(Command::ViewResult)->trigger();
    ASSERT_EQ(dialogs->urls.size(), 3);
    const QByteArray page = ReadBytes(dialogs->urls.constLast().toLocalFile());
    EXPECT_EQ(page, Bytes(FragmentPage(QGuiApplication::clipboard()->text().toStdString(), true)));
    EXPECT_TRUE(page.contains("Gr\xc3\xbc\xc3\x9f" "e"));
}

}  // namespace

namespace {

using Html5OptionsTest = OutputTest;

// The page and style sheet the command-line converter makes of the source.
struct ConverterRun {
    QByteArray page;
    QByteArray sheet;
};

// The two paths must be the ones named in the arguments, as nothing here derives them. EXPECT is
// used since ASSERT needs a function returning void; after a failure the files are still read and
// the caller's comparisons run too.
ConverterRun RunConverter(const QStringList& arguments, const QString& page, const QString& sheet)
{
    QProcess cli;
    cli.start(QStringLiteral(TESSIVO_CLI_PATH), arguments);
    EXPECT_TRUE(cli.waitForFinished(30'000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return {ReadBytes(page), ReadBytes(sheet)};
}

// The suite name is an alias of OutputTest, so these tests have its helpers but are reported as a
// suite of their own.
TEST_F(Html5OptionsTest, FileToFileMakesTheConvertersPageWithEveryOption)
{
    const QString source = path("unit.pas");
    WriteBytes(source, PascalSource);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pages")));
    // The converter writes into a copy of the same layout, with the page in pages and the sheet
    // one level above. The link is relative to the page, so both come out as "../listing.css" and
    // the pages can be compared byte for byte.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("expected/pages")));
    useFiles(source, path("pages/unit.html"));
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    // The sheet's path goes through a styles folder that the test never makes. It must be resolved
    // to listing.css in the test's folder, both for writing and for the link.
    output().showChoice({.Format = TOutputFormat::Css,
                         .LineNumbers = true,
                         .DarkScheme = "twilight",
                         .StyleSheet = path("styles/../listing.css").toStdString(),
                         .IdPrefix = "ex1-",
                         .TitleTemplate = "{name} in {path}",
                         .MarkedLines = "2,4-5",
                         .Font = "Fira Code, monospace 11pt"});
    ASSERT_TRUE(run(Command::FileToFile));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();

    const PageTexts texts = PartOf<PropertiesPage>(*window).texts();
    // The title names the source path outright where the window was given {path}, which checks
    // what the window puts in its place. The body texts are handed over because the converter has
    // no Properties page to take them from.
    const ConverterRun cli = RunConverter(
        {QStringLiteral("--format"), QStringLiteral("css"), QStringLiteral("--line-numbers"), QStringLiteral("--dark-scheme"),
         QStringLiteral("twilight"), QStringLiteral("--stylesheet"), path("expected/listing.css"),
         QStringLiteral("--id-prefix"), QStringLiteral("ex1-"), QStringLiteral("--highlight-lines"), QStringLiteral("2,4-5"),
         QStringLiteral("--title"), QStringLiteral("{name} in ") + source, QStringLiteral("--font"),
         QStringLiteral("Fira Code, monospace 11pt"), QStringLiteral("--body-start"),
         QString::fromStdString(texts.bodyStart), QStringLiteral("--body-end"), QString::fromStdString(texts.bodyEnd),
         source, QStringLiteral("-o"), path("expected/pages/unit.html")},
        path("expected/pages/unit.html"), path("expected/listing.css"));
    // The same page, linking the same rules from the same place relative to it.
    EXPECT_EQ(ReadBytes(path("pages/unit.html")), cli.page);
    EXPECT_EQ(ReadBytes(path("listing.css")), cli.sheet);
    // Equal output from two programs could still be equally wrong, so three results are also
    // checked against fixed text. The font "Fira Code, monospace 11pt", for one, must become a
    // quoted family, a generic one and a size.
    EXPECT_TRUE(cli.page.contains("<link rel=\"stylesheet\" href=\"../listing.css\">")) << cli.page.toStdString();
    EXPECT_TRUE(cli.page.contains("<title>unit.pas in " + source.toUtf8() + "</title>"));
    EXPECT_TRUE(cli.sheet.contains("pre.tv{font-family:'Fira Code',monospace;font-size:11pt}")) << cli.sheet.toStdString();
}

TEST_F(Html5OptionsTest, TheClipboardAndThePreviewKeepTheRulesInThePage)
{
    output().showChoice({.Format = TOutputFormat::Css, .DarkScheme = "ocean", .StyleSheet = path("s.css").toStdString()});
    QGuiApplication::clipboard()->setText(QString::fromLatin1(PascalSource));
    ASSERT_TRUE(run(Command::ClipToClip));
    // The expected options name the dark scheme but no style sheet: pasted text and the preview
    // have no file beside them to link to, so the rules must stay inside.
    TOutputOptions css;
    css.Format = TOutputFormat::Css;
    css.DarkScheme = SpeedSettingTables[3];
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text().toUtf8(), expected(PascalSource, css));
    EXPECT_FALSE(QFile::exists(path("s.css")));

    PartOf<ColorsPage>(*window).preview().render();
    const QByteArray preview = ReadBytes(PartOf<PreviewPane>(*window).pageFile());
    EXPECT_TRUE(preview.contains("prefers-color-scheme: dark")) << preview.toStdString();
    EXPECT_FALSE(preview.contains("<link"));
}

TEST_F(Html5OptionsTest, AStyleSheetInTheWayOfTheSourceOrThePageIsRefused)
{
    const QString source = path("unit.pas");
    WriteBytes(source, PascalSource);
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    // The sheet is first the source itself, then the page about to be written. Either would be
    // overwritten, so the run must be refused before it writes anything: the source keeps its
    // bytes and no page appears.
    for (const QString& sheet : {source, path("unit.html")}) {
        SCOPED_TRACE(sheet.toStdString());
        dialogs->errors.clear();
        useFiles(source, path("unit.html"));
        output().showChoice({.Format = TOutputFormat::Css, .StyleSheet = sheet.toStdString()});
        ASSERT_TRUE(run(Command::FileToFile));
        ASSERT_EQ(dialogs->errors.size(), 1);
        EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("is the source or the output file")));
        EXPECT_EQ(ReadBytes(source), QByteArray(PascalSource));
        EXPECT_FALSE(QFile::exists(path("unit.html")));
    }
}

TEST_F(Html5OptionsTest, TheDialogTakesValidOptionsOnlyAndTheyAreStored)
{
    // Must be called before editHtml5Options(), which returns when its modal dialog closes. The
    // inner lambda runs later, when this call has ended, so it copies its values instead of
    // referring to them.
    const auto answer = [&](const QString& marked, bool expectClosed) {
        whenModal([=](QWidget* modal) {
            modal->findChild<QComboBox*>(QStringLiteral("DarkSchemeBox"))->setCurrentIndex(3);  // Twilight
            modal->findChild<QLineEdit*>(QStringLiteral("StyleSheetEdit"))->setText(QStringLiteral("/s/l.css"));
            modal->findChild<QLineEdit*>(QStringLiteral("IdPrefixEdit"))->setText(QStringLiteral("a:"));
            modal->findChild<QLineEdit*>(QStringLiteral("TitleTemplateEdit"))->setText(QStringLiteral("{path}"));
            modal->findChild<QLineEdit*>(QStringLiteral("MarkedLinesEdit"))->setText(marked);
            modal->findChild<QLineEdit*>(QStringLiteral("FontEdit"))->setText(QStringLiteral("  Fira  Code 10pt "));
            QTest::keyClick(modal, Qt::Key_Return);
            if (!expectClosed) {
                EXPECT_TRUE(modal->isVisible());
                EXPECT_FALSE(modal->findChild<QLabel*>(QStringLiteral("Html5OptionsProblem"))->text().isEmpty());
                // A refused dialog stays open with its reason shown. Escape then closes it;
                // without that editHtml5Options() would not return.
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
    };
    // The range runs backwards. The other fields are valid, yet none of them may reach the choice:
    // one bad field refuses the whole answer.
    answer(QStringLiteral("5-2"), false);
    EXPECT_FALSE(output().editHtml5Options());
    EXPECT_EQ(output().choice(), TOutputChoice());

    answer(QStringLiteral("1, 3-4"), true);
    EXPECT_TRUE(output().editHtml5Options());
    // The stored forms are tidied: "1, 3-4" loses its space, and "  Fira  Code 10pt " its outer
    // and doubled ones.
    const TOutputChoice chosen{.DarkScheme = "twilight",
                               .StyleSheet = "/s/l.css",
                               .IdPrefix = "a:",
                               .TitleTemplate = "{path}",
                               .MarkedLines = "1,3-4",
                               .Font = "Fira Code 10pt"};
    EXPECT_EQ(output().choice(), chosen);
    window->close();
    open();
    EXPECT_EQ(PartOf<FilesPage>(*window).output().choice(), chosen);
}

}  // namespace
