// Find in the preview, and the result printed or made a PDF of, as the
// browser's print style lays it out; the PDFs read back as text.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include "app/previewpane.h"
#include "settings/scheme.h"
#include "app/widgets/previewview.h"
#include "windowfixture.h"

namespace {

class PrintTest : public WindowFixture {
protected:
    // What a reader of the PDF finds in it.
    static QString PdfText(const QString& pdf)
    {
        // pdftotext writes to standard output because of the final "-", and -layout keeps a line
        // number beside its code. If the tool is missing, fails or takes over 30 seconds the text
        // is empty, so the caller's search for expected words fails.
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!reader.waitForFinished(30'000) || reader.exitCode() != 0)
            return {};
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    bool waitForPrint(Command command)
    {
        // The spy is set up before the command, so an end signalled during trigger() is counted.
        // The count is looked at first because wait() waits for a further signal and would run its
        // full minute if the one expected had already come.
        QSignalSpy ended(window.get(), &MainWindow::printEnded);
        action(command)->trigger();
        return ended.count() > 0 || ended.wait(60'000);
    }

    void convertWithLineNumbers(const QByteArray& source = PascalSource)
    {
        // Rewriting the source lets a test convert twice with different text under the same names,
        // which is why the question about overwriting is turned off.
        WriteBytes(path("hello.pas"), source);
        useFiles(path("hello.pas"), path("hello.html"));
        PartOf<FilesPage>(*window).setConfirmOverwrite(false);
        PartOf<FilesPage>(*window).output().showChoice({.Format = TOutputFormat::Css, .LineNumbers = true});
        ASSERT_TRUE(run(Command::FileToFile));
    }
};

TEST_F(PrintTest, ExportAsPdfSavesTheResultAsTheBrowserPrintsIt)
{
    EXPECT_FALSE(action(Command::ExportPdf)->isEnabled());
    EXPECT_FALSE(action(Command::Print)->isEnabled());
    convertWithLineNumbers();
    ASSERT_TRUE(action(Command::ExportPdf)->isEnabled());

    // The answer stands for the file picked in the save dialog. The name suggested there is the
    // result's own, with hello.html turned into hello.pdf.
    dialogs->pdfAnswer = path("hello.pdf");
    ASSERT_TRUE(waitForPrint(Command::ExportPdf));
    EXPECT_EQ(dialogs->pdfSuggested, QStringList{path("hello.pdf")});
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(PartOf<StatusFields>(*window).status(), "The result was saved as a PDF to " + path("hello.pdf"));
    EXPECT_TRUE(ReadBytes(path("hello.pdf")).startsWith("%PDF"));
    // The listing's text, each line after its number.
    const QString text = PdfText(path("hello.pdf"));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1\\s+program Hello;")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("4\\s+WriteLn\\('Hello, world', #13, \\$FF\\);"))))
        << text.toStdString();

    // Printed in the light scheme: a dark one and a line far wider than the
    // paper give light paper, and the long line wrapped beside its number.
    PartOf<SchemeModel>(*window).load(SpeedSettingTables[2], 2);  // Twilight: a black page
    // The 300 letters cannot fit on one line of paper. The sample has five lines, so this one is
    // number 6, and the pattern below wants more letters on the next line with no number before
    // them.
    const QByteArray wide = "  Text := '" + QByteArray(300, 'w') + "';\r\n";
    convertWithLineNumbers(QByteArray(PascalSource) + wide);
    dialogs->pdfAnswer = path("wide.pdf");
    ASSERT_TRUE(waitForPrint(Command::ExportPdf));
    const QString wrapped = PdfText(path("wide.pdf"));
    EXPECT_TRUE(wrapped.contains(QRegularExpression(QStringLiteral("6\\s+Text :=\\s+'w+\\n\\s*w+")))) << wrapped.toStdString();
    QProcess raster;
    // At 20 dots per inch the picture is small but enough to tell light from dark. With
    // -singlefile the name is wide.png, without a page number added.
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"),
                                              QStringLiteral("-singlefile"), path("wide.pdf"), path("wide")});
    ASSERT_TRUE(raster.waitForFinished(30'000));
    const QImage page(path("wide.png"));
    ASSERT_FALSE(page.isNull());
    // The point is in the middle, five pixels above the lower edge, where no text is expected.
    // Lightness runs from 0 to 255, so the black of Twilight would be near 0.
    EXPECT_GT(page.pixelColor(page.width() / 2, page.height() - 5).lightness(), 200);

    // Cancelled, nothing is made.
    dialogs->pdfAnswer.clear();
    // An empty answer means the dialog was cancelled. The command is triggered directly, without
    // waiting for an end, and the third suggestion shows that the dialog did ask.
    action(Command::ExportPdf)->trigger();
    EXPECT_EQ(dialogs->pdfSuggested.size(), 3);
}

TEST_F(PrintTest, PrintSendsTheResultToThePrinter)
{
    convertWithLineNumbers();
    // A file takes the printer's place. Its pages are pictures, so PdfText() would find no words
    // in it; the page count and a size above that of an empty page are checked instead.
    dialogs->printTo = path("printed.pdf");
    ASSERT_TRUE(waitForPrint(Command::Print));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(PartOf<StatusFields>(*window).status(), QStringLiteral("The result was printed."));
    // The printer gets the pages as pictures: one page, with something drawn on it.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path("printed.pdf")});
    ASSERT_TRUE(info.waitForFinished(30'000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    EXPECT_GT(QFileInfo(path("printed.pdf")).size(), 10'000);
}

TEST_F(PrintTest, APdfThatCannotBeSavedIsReportedAndNothingIsLeft)
{
    convertWithLineNumbers();
    dialogs->pdfAnswer = path("missing/hello.pdf");
    // The end is signalled after a failure too, so the wait succeeds and the outcome has to be
    // read from the errors. The folder in the path must not be created to make the save work.
    ASSERT_TRUE(waitForPrint(Command::ExportPdf));
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].startsWith("Cannot ")) << dialogs->errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(path("missing")));
}

TEST_F(PrintTest, CtrlFFindsInThePreview)
{
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(CurrentPage(*window), 2);
    PreviewPane& pane = PartOf<ColorsPage>(*window).preview();
    ASSERT_TRUE(pane.findShown());
    auto* field = window->findChild<QLineEdit*>(QStringLiteral("FindText"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The page has loaded before the search starts.
    const auto loaded = [&] {
        bool has = false;
        QEventLoop loop;
        pane.view()->runJavaScript(QStringLiteral("document.body != null && document.body.innerText.length > 0"),
                                   [&](const QVariant& value) {
                                       has = value.toBool();
                                       loop.quit();
                                   });
        QTimer::singleShot(5'000, &loop, &QEventLoop::quit);
        loop.exec();
        return has;
    };
    for (int i = 0; i < 100 && !loaded(); ++i)
        QTest::qWait(50);
    // The search runs in the background, so the result is polled for up to about five seconds. The
    // last one seen is returned, not a bool, so a failed comparison prints what the bar really
    // showed.
    const auto waitFor = [&](const QString& result) {
        for (int i = 0; i < 500 && pane.findResult() != result; ++i)
            QTest::qWait(10);
        return pane.findResult();
    };

    // "Number" stands six times in the sample, "number" once of them.
    QTest::keyClicks(field, QStringLiteral("Number"));
    EXPECT_EQ(waitFor(QStringLiteral("1 of 6")), QStringLiteral("1 of 6"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(waitFor(QStringLiteral("2 of 6")), QStringLiteral("2 of 6"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(waitFor(QStringLiteral("1 of 6")), QStringLiteral("1 of 6"));
    // The keys are added to the text already in the field, which makes it "Numberzz" and leaves no
    // match.
    QTest::keyClicks(field, QStringLiteral("zz"));
    EXPECT_EQ(waitFor(QStringLiteral("Not found")), QStringLiteral("Not found"));

    // Esc closes the bar, and stops nothing.
    QSignalSpy stops(action(Command::Stop), &QAction::triggered);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(pane.findShown());
    EXPECT_EQ(stops.count(), 0);
}

}  // namespace
