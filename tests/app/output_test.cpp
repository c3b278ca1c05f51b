// The Output group and the rich clipboard of the real window: every command,
// the preview and View result make the chosen kind of result, and "Clip to
// clip" leaves the page as text and the inline listing as HTML.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "fakedialogs.h"
#include "windowfiles.h"
#include "mainform.h"
#include "outputchoice.h"
#include "previewscheduler.h"
#include "privatestore.h"
#include "scheme.h"
#include "userstore.h"

namespace {

QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Each window starts from an empty store.
class OutputTest : public PrivateStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PrivateStoreTest::SetUp();
        Open();
    }

    void Open()
    {
        form = std::make_unique<TForm1>();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        form->SetDialogs(std::move(fake));
    }

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    static void Write(const QString& path, const QByteArray& bytes) { WriteBytes(path, bytes); }

    // What an engine of its own makes of the source with the window's scheme
    // and page texts (their lines ended by CR LF).
    QByteArray Expected(const std::string& source, const TOutputOptions& options)
    {
        const auto text = [](const QPlainTextEdit* memo) {
            return memo->toPlainText().toUtf8().replace("\n", "\r\n").toStdString();
        };
        TTessivoHTML converter;
        converter.SetElements(form->Converter().Elements());
        converter.SetTitle(text(form->PageTitle));
        converter.SetAddBodyStart(text(form->BodyStart));
        converter.SetAddBodyEnd(text(form->BodyEnd));
        converter.SetOutputOptions(options);
        converter.SetPlain(source);
        EXPECT_TRUE(converter.Convert());
        return Bytes(converter.HTML());
    }

    // The inline listing of the source in a div of the listing's colours.
    QByteArray ExpectedClipboardHtml(const std::string& source, const QByteArray& colors)
    {
        TOutputOptions listing;
        listing.Format = TOutputFormat::Inline;
        listing.Fragment = true;
        return "<meta charset=\"utf-8\"><div style=\"" + colors + "\">" + Expected(source, listing) + "</div>";
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    FakeDialogs* dialogs = nullptr;
};

TEST_F(OutputTest, GroupStartsClassicAndOffersLineNumbersForHtml5Only)
{
    for (const char* name : {"OutputGroup", "OutputFormat", "Fragment", "LineNumbers"})
        EXPECT_NE(form->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(form->OutputGroup->parentWidget(), form->TabSheet1);
    EXPECT_EQ(form->OutputFormat->count(), 3);
    EXPECT_EQ(form->ChosenOutput(), TOutputChoice());
    EXPECT_FALSE(form->LineNumbers->isEnabled());

    form->RefreshPreview->markCurrent();
    form->OutputFormat->setCurrentIndex(int(TOutputFormat::Inline));
    EXPECT_EQ(form->RefreshPreview->state(), PreviewScheduler::Stale);
    EXPECT_TRUE(form->LineNumbers->isEnabled());
    form->LineNumbers->setChecked(true);
    EXPECT_TRUE(form->ChosenOutput().Options().LineNumbers);

    // Back to classic: the box is off but keeps its mark, which is not applied.
    form->OutputFormat->setCurrentIndex(int(TOutputFormat::Classic));
    EXPECT_FALSE(form->LineNumbers->isEnabled());
    EXPECT_TRUE(form->LineNumbers->isChecked());
    EXPECT_FALSE(form->ChosenOutput().Options().LineNumbers);

    form->RefreshPreview->markCurrent();
    form->Fragment->setChecked(true);
    EXPECT_EQ(form->RefreshPreview->state(), PreviewScheduler::Stale);

    // Reached with Tab after the overwrite box.
    form->OutputFormat->setCurrentIndex(int(TOutputFormat::Css));
    form->show();
    QWidget* order[] = {form->ConfirmOvr, form->OutputFormat, form->Fragment, form->LineNumbers};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled())
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << i;
    }
}

TEST_F(OutputTest, ChoiceSurvivesARestart)
{
    const TOutputChoice chosen{TOutputFormat::Css, true, true};
    form->ShowOutputChoice(chosen);
    form->close();
    form.reset();
    {
        const auto settings = OpenUserSettings();
        EXPECT_EQ(settings->value("Output/Format").toString(), "css");
        EXPECT_EQ(settings->value("Output/Fragment").toString(), "true");
        EXPECT_EQ(settings->value("Output/LineNumbers").toString(), "true");
        EXPECT_TRUE(settings->contains("MainForms/Input.Text"));
    }

    Open();
    EXPECT_EQ(form->ChosenOutput(), chosen);
    EXPECT_TRUE(form->LineNumbers->isEnabled());
}

TEST_F(OutputTest, EveryCommandMakesTheChosenFormat)
{
    form->PageTitle->setPlainText(QStringLiteral("Title"));
    form->BodyStart->setPlainText(QStringLiteral("<p>start</p>"));
    form->BodyEnd->setPlainText(QStringLiteral("<p>end</p>"));
    ApplySpeedSetting(form->Converter(), 3);
    const QString source = Path("hello.pas");
    Write(source, PascalSource);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(PascalSource));

    const TOutputChoice choices[] = {
        {TOutputFormat::Classic, false, false}, {TOutputFormat::Classic, true, true},
        {TOutputFormat::Inline, false, true},   {TOutputFormat::Inline, true, false},
        {TOutputFormat::Css, false, false},     {TOutputFormat::Css, true, true},
    };
    int run = 0;
    for (const TOutputChoice& choice : choices) {
        form->ShowOutputChoice(choice);
        const QByteArray expected = Expected(PascalSource, choice.Options());
        for (QAction* command : {form->FileToFile, form->ClipToFile, form->CliptoClip}) {
            SCOPED_TRACE(FormatName(choice.Format).data() + std::string(choice.Fragment ? " fragment " : " page ") +
                         command->objectName().toStdString());
            const QString output = Path(("out" + std::to_string(++run) + ".htm").c_str());
            form->Input->setText(source);
            form->Output->setText(output);

            command->trigger();

            ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
            EXPECT_EQ(Bytes(form->Converter().HTML()), expected);
            if (command == form->CliptoClip) {
                const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
                ASSERT_NE(mime, nullptr);
                EXPECT_EQ(mime->text().toUtf8(), expected);
                // Whatever the format, the HTML part is the inline listing.
                EXPECT_EQ(mime->html().toUtf8(), ExpectedClipboardHtml(PascalSource, "color:#0000ff;background:#00ffff"));
                QGuiApplication::clipboard()->setText(QString::fromLatin1(PascalSource));
            } else {
                EXPECT_EQ(ReadBytes(output), expected);
            }
        }
    }
}

TEST_F(OutputTest, ClipToClipPutsThePageAsTextAndTheInlineListingAsHtml)
{
    ApplySpeedSetting(form->Converter(), 2);  // Twilight: light text on black
    form->ShowOutputChoice({TOutputFormat::Css, false, true});
    const QString text = QString::fromUtf8("unit Gr\xc3\xbc\xc3\x9f" "e; { caf\xc3\xa9 <&> }\nbegin end.\n");
    const std::string source = text.toStdString();
    QGuiApplication::clipboard()->setText(text);

    form->CliptoClip->trigger();

    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasText());
    EXPECT_TRUE(mime->hasHtml());
    EXPECT_EQ(mime->text().toUtf8(), Expected(source, form->ChosenOutput().Options()));
    const QByteArray html = mime->html().toUtf8();
    EXPECT_EQ(html, ExpectedClipboardHtml(source, "color:#ffffff;background:#000000"));
    EXPECT_TRUE(html.contains("<pre style=\"color:#ffffff;background:#000000\">")) << html.toStdString();
    EXPECT_TRUE(html.contains("Gr\xc3\xbc\xc3\x9f" "e"));
    EXPECT_TRUE(html.contains("caf\xc3\xa9 &lt;&amp;&gt;"));
    EXPECT_FALSE(html.contains("class="));

    // View result shows the page, not the listing.
    form->ViewBtn->trigger();
    ASSERT_EQ(dialogs->urls.size(), 1);
    EXPECT_EQ(ReadBytes(dialogs->urls.constLast().toLocalFile()), mime->text().toUtf8());
}

TEST_F(OutputTest, AFailedOrStoppedClipToClipLeavesTheClipboardAlone)
{
    form->ShowOutputChoice({TOutputFormat::Inline, true, false});
    auto* held = new QMimeData;
    held->setText(QStringLiteral("<HTML>already a page</HTML>"));
    held->setHtml(QStringLiteral("<b>the user's own</b>"));
    QGuiApplication::clipboard()->setMimeData(held);

    form->CliptoClip->trigger();

    EXPECT_EQ(dialogs->errors, QStringList{QStringLiteral("Source stream is already in HTML format")});
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text(), QStringLiteral("<HTML>already a page</HTML>"));
    EXPECT_EQ(mime->html(), QStringLiteral("<b>the user's own</b>"));

    QByteArray longSource = "unit Long;\r\n";
    for (int i = 0; i < 2000; ++i)
        longSource += "procedure P" + QByteArray::number(i) + "; begin Value := " + QByteArray::number(i) + "; end;\r\n";
    QGuiApplication::clipboard()->setText(QString::fromLatin1(longSource));
    QTimer::singleShot(0, form.get(), [&] { form->StopBtn->trigger(); });

    form->CliptoClip->trigger();

    EXPECT_TRUE(form->StatusPanelText(2).startsWith(QStringLiteral("Stopped."))) << form->StatusPanelText(2).toStdString();
    mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text().toLatin1(), longSource);
    EXPECT_FALSE(mime->hasHtml());
}

TEST_F(OutputTest, PreviewShowsTheChosenFormat)
{
    form->ShowOutputChoice({TOutputFormat::Inline, false, true});
    form->PreviewBtn->click();
    const QByteArray page = ReadBytes(form->TempFileName());
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n")) << page.toStdString();
    EXPECT_TRUE(page.contains("<span id=\"L21\"")) << page.toStdString();

    // A fragment is shown inside a page of its own, without the page texts.
    form->ShowOutputChoice({TOutputFormat::Classic, true, false});
    form->PreviewBtn->click();
    const QByteArray fragment = ReadBytes(form->TempFileName());
    EXPECT_EQ(fragment, Bytes(FragmentPage(form->Converter().HTML(), true)));
    EXPECT_TRUE(form->Converter().HTML().starts_with("<PRE>"));
    EXPECT_FALSE(fragment.contains("Howdy"));
}

TEST_F(OutputTest, ViewResultShowsAFragmentInsideAPage)
{
    form->ShowOutputChoice({TOutputFormat::Css, true, false});
    const QString source = Path("hello.pas");
    const QString output = Path("hello.htm");
    Write(source, "program Gr\xfc\xdf" "e; begin end.\r\n");  // an old Delphi source
    form->Input->setText(source);
    form->Output->setText(output);

    form->FileToFile->trigger();
    form->ViewBtn->trigger();

    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    const QByteArray written = ReadBytes(output);
    EXPECT_TRUE(written.startsWith("<style>")) << written.toStdString();
    ASSERT_EQ(dialogs->urls.size(), 1);
    const QString shown = dialogs->urls.constLast().toLocalFile();
    EXPECT_NE(shown, output);
    EXPECT_EQ(QFileInfo(shown).absolutePath(), QFileInfo(form->TempFileName()).absolutePath());
    EXPECT_EQ(ReadBytes(shown), Bytes(FragmentPage(written.toStdString(), false)));

    // A whole page is shown from the file it was written to.
    form->ConfirmOvr->setChecked(false);
    form->ShowOutputChoice({TOutputFormat::Css, false, false});
    form->FileToFile->trigger();
    form->ViewBtn->trigger();
    ASSERT_EQ(dialogs->urls.size(), 2);
    EXPECT_EQ(dialogs->urls.constLast(), QUrl::fromLocalFile(output));

    // The clipboard's text is UTF-8, and so is the page its fragment is shown in.
    form->ShowOutputChoice({TOutputFormat::Inline, true, false});
    QGuiApplication::clipboard()->setText(QString::fromUtf8("program Gr\xc3\xbc\xc3\x9f" "e; begin end."));
    form->CliptoClip->trigger();
    form->ViewBtn->trigger();
    ASSERT_EQ(dialogs->urls.size(), 3);
    const QByteArray page = ReadBytes(dialogs->urls.constLast().toLocalFile());
    EXPECT_EQ(page, Bytes(FragmentPage(form->Converter().HTML(), true)));
    EXPECT_TRUE(page.contains("Gr\xc3\xbc\xc3\x9f" "e"));
}

}  // namespace
