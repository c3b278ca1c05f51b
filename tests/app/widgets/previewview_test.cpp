// The preview page as the embedded browser shows it, read back from the view.
#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>


#include "app/widgets/previewview.h"
#include "privatesession.h"
#include "settings/sample.h"
#include "settings/scheme.h"
#include "converter/sourcefile.h"

namespace {

QVariant evaluate(PreviewView& view, const QString& script)
{
    // The browser answers later through the callback, so a local event loop runs until it does.
    // After ten seconds the timer ends the loop, and the result is an invalid QVariant, which
    // reads as an empty string or 0.
    QVariant result;
    QEventLoop loop;
    view.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    // Tied to loop, the timer goes with it and cannot fire after this function has returned.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

TEST(PreviewView, ShowsTheFileAsItIsNowEveryTime)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("$tessivotmp.htm");
    TTessivoHTML converter;
    QWidget page;
    PreviewView view(&page);
    view.widget()->resize(400, 300);
    page.show();
    QSignalSpy loads(&view, &PreviewView::loadFinished);

    // The same path is written three times. Going back to setting 2 shows that the page comes from
    // the file and not from an earlier load: black, aqua, black.
    const struct {
        int speedSetting;
        const char* background;
    } steps[] = {{2, "rgb(0, 0, 0)"}, {3, "rgb(0, 255, 255)"}, {2, "rgb(0, 0, 0)"}};
    for (const auto& step : steps) {
        ApplySpeedSetting(converter, step.speedSetting);
        RenderPreview(converter);
        SaveToFile(converter, path.toStdString());
        // The load may be over by the time showFile returns. Waiting then would be for a second
        // signal that does not come, so the count from before is compared first.
        const int before = loads.count();
        view.showFile(path);
        ASSERT_TRUE(loads.count() > before || loads.wait(30'000)) << "the page did not load";
        EXPECT_TRUE(loads.last().at(0).toBool());
        EXPECT_EQ(evaluate(view, "getComputedStyle(document.body).backgroundColor").toString().toStdString(),
                  step.background);
        EXPECT_EQ(evaluate(view, "document.title").toString(), "");
        EXPECT_TRUE(evaluate(view, "document.body.innerText").toString().contains("Syntax Highlighting"));
    }
}

TEST(PreviewView, ARedrawKeepsTheScrollPosition)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("$tessivotmp.htm");
    TTessivoHTML converter;
    QWidget page;
    PreviewView view(&page);
    page.resize(300, 120);
    view.widget()->resize(300, 120);  // far lower than the sample
    page.show();
    QSignalSpy loads(&view, &PreviewView::loadFinished);
    auto render = [&] {
        RenderPreview(converter);
        SaveToFile(converter, path.toStdString());
        const int before = loads.count();
        view.showFile(path);
        return loads.count() > before || loads.wait(30'000);
    };
    ASSERT_TRUE(render());
    evaluate(view, "window.scrollTo(0, 60); window.scrollY");
    // The position reaches the view's page asynchronously.
    for (int i = 0; i < 50 && view.scrollPosition().y() < 60; ++i)
        QTest::qWait(20);
    // Without a real offset of 60 here the check after the redraw would prove nothing. The loop
    // above gives it up to 50 times 20 ms, one second.
    ASSERT_EQ(view.scrollPosition().y(), 60);

    // The page is made anew with other colours, so the position has to outlast a real reload.
    ApplySpeedSetting(converter, 3);
    ASSERT_TRUE(render());
    EXPECT_EQ(evaluate(view, "window.scrollY").toInt(), 60);
}

TEST(PreviewView, FindsTextInThePageAndCountsTheMatches)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("$tessivotmp.htm");
    TTessivoHTML converter;
    RenderPreview(converter);
    SaveToFile(converter, path.toStdString());
    QWidget page;
    PreviewView view(&page);
    page.resize(400, 300);
    view.widget()->resize(400, 300);
    page.show();
    QSignalSpy loads(&view, &PreviewView::loadFinished);
    view.showFile(path);
    ASSERT_TRUE(loads.wait(30'000));

    const auto find = [&](const QString& text, bool backward) {
        // -1, -1 stays if no answer comes within ten seconds, which keeps a timeout apart from 0,
        // 0 for no match.
        std::pair<int, int> result{-1, -1};
        QEventLoop loop;
        view.findText(text, backward, [&](int active, int count) {
            result = {active, count};
            loop.quit();
        });
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        loop.exec();
        return result;
    };
    // "Number" stands six times in the sample, "number" once of them.
    EXPECT_EQ(find("Number", false), std::make_pair(1, 6));
    // The find goes on from the match before: 1, then 2, and backward to 1 again.
    EXPECT_EQ(find("Number", false), std::make_pair(2, 6));
    EXPECT_EQ(find("Number", true), std::make_pair(1, 6));
    EXPECT_EQ(find("no such text", false), std::make_pair(0, 0));
}

}  // namespace

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so that type is handed to the session.
    return RunTestsInPrivateSession<QApplication>(argc, argv);
}
