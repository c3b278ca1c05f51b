// "Make a site from a folder...": the site library's build in a process of
// its own, its pages staged and moved into place, Stop, and View result.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include "windowfixture.h"

namespace {

// Drives the window's MakeSite command on real folders under the fixture's temporary one and
// judges the outcome from the disk, the status line and what the dialogs object recorded.
// writeTree lays down the sources, makeSite sets the answer to the folder question and runs the
// command, and Digests reduces the finished tree to a map that can be compared with another tree,
// such as the command-line converter's. leftovers looks beside the sites for staging folders that
// should be gone. The answers in dialogs are shared state and have to be set before the command
// runs.
class SiteTest : public WindowFixture {
protected:
    // A small tree: a unit used by a program, in a folder below.
    void writeTree(const QString& root, int extraFiles = 0)
    {
        // mkpath also succeeds when the folders exist, so writeTree can be called again on the
        // same root to add units, as the stop test does. A failed ASSERT here leaves this helper
        // only; the calling test runs on.
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/app")));
        WriteBytes(root + QStringLiteral("/shapes.pas"),
                   "unit Shapes;\r\ninterface\r\nfunction Area(W, H: Integer): Integer;\r\nimplementation\r\n"
                   "function Area(W, H: Integer): Integer;\r\nbegin\r\n  Result := W * H;\r\nend;\r\nend.\r\n");
        WriteBytes(root + QStringLiteral("/app/viewer.lpr"),
                   "program Viewer;\r\nuses Shapes;\r\nbegin\r\n  WriteLn(Area(2, 3));\r\nend.\r\n");
        // With 120 extra files this adds unit0.pas to unit119.pas directly under root, next to
        // shapes.pas.
        for (int i = 0; i < extraFiles; ++i)
            WriteBytes(root + QStringLiteral("/unit%1.pas").arg(i), BigUnit(i));
    }

    // Each of the 4000 lines is about 50 bytes, so a unit comes to roughly 200 kB. The size gives
    // a build of many such units enough work for a stop to land in the middle.
    static QByteArray BigUnit(int i)
    {
        QByteArray text = "unit Unit" + QByteArray::number(i) + ";\r\ninterface\r\nimplementation\r\n";
        for (int line = 0; line < 4000; ++line)
            text += "procedure P" + QByteArray::number(line) + "; begin Value := Value + 12345; end;\r\n";
        return text + "end.\r\n";
    }

    // Every file under the folder with its bytes' digest, by its path there.
    static QMap<QString, QByteArray> Digests(const QString& folder)
    {
        // The map sorts by path, so two trees compare equal whatever order the file system lists
        // them in. Keys are relative: site/app/viewer.lpr.html and expected/app/viewer.lpr.html
        // both become app/viewer.lpr.html.
        QMap<QString, QByteArray> digests;
        // Hidden files count too, so a stray dot file in a site makes the comparison fail. Folders
        // are not listed, so an empty one goes unnoticed.
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            digests.insert(QDir(folder).relativeFilePath(file),
                           QCryptographicHash::hash(ReadBytes(file), QCryptographicHash::Md5));
        }
        return digests;
    }

    // The names in the folder that are no part of any site.
    QStringList leftovers() const
    {
        // The names begin with a dot, so QDir::Hidden is needed to see them. What comes back are
        // bare names, which a caller has to put through path() before opening.
        return QDir(dir.path()).entryList(QStringList{QStringLiteral(".*tessivo-*")}, QDir::AllEntries | QDir::Hidden);
    }

    // A true result does not mean that a site was made: the tests expect true for refused and
    // stopped builds as well. Look at dialogs->errors, the status or the disk for the outcome.
    bool makeSite(const QString& sources, const QString& site)
    {
        dialogs->siteAnswer = {sources, site};
        return run(Command::MakeSite);
    }
};

TEST_F(SiteTest, AFolderBecomesTheSiteTheConverterMakesAndViewResultOpensItsIndex)
{
    const QString sources = path("src");
    writeTree(sources);
    PartOf<FilesPage>(*window).setSourcePath(sources + QStringLiteral("/shapes.pas"));

    // The question offers the source's folder and a folder beside it.
    dialogs->siteAnswer.clear();
    action(Command::MakeSite)->trigger();
    // The size is asserted before the first entry is read. For the source src/shapes.pas the
    // question should offer src and src-site.
    ASSERT_EQ(dialogs->siteAsked.size(), 1);
    EXPECT_EQ(dialogs->siteAsked[0], (QStringList{sources, sources + QStringLiteral("-site")}));

    ASSERT_TRUE(makeSite(sources, path("site")));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(PartOf<StatusFields>(*window).mode(), QStringLiteral("D > S"));
    EXPECT_TRUE(PartOf<StatusFields>(*window).status().endsWith(", written to " + path("site"))) << PartOf<StatusFields>(*window).status().toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();

    // The pages are the command-line converter's for the same choices.
    const PageTexts texts = PartOf<PropertiesPage>(*window).texts();
    QProcess cli;
    // The window puts its body start and body end texts on the pages, so the converter is given
    // the same two; without them the digests would differ.
    cli.start(QStringLiteral(TESSIVO_CLI_PATH),
              {QStringLiteral("--format"), QStringLiteral("css"), QStringLiteral("--body-start"),
               QString::fromStdString(texts.bodyStart), QStringLiteral("--body-end"),
               QString::fromStdString(texts.bodyEnd), sources, QStringLiteral("-d"), path("expected")});
    // This is false after a minute, or when the converter could not be started, and the test ends
    // before an exit code is read that would mean nothing.
    ASSERT_TRUE(cli.waitForFinished(60'000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QMap<QString, QByteArray> made = Digests(path("site"));
    EXPECT_EQ(made, Digests(path("expected")));
    // Two empty trees would compare equal as well, so these two names make sure that pages were
    // really made, one of them in a subfolder.
    EXPECT_TRUE(made.contains(QStringLiteral("app/viewer.lpr.html")));
    EXPECT_TRUE(made.contains(QStringLiteral("symbols.html")));

    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(dialogs->urls, QList<QUrl>{QUrl::fromLocalFile(path("site/index.html"))});
}

TEST_F(SiteTest, TheOutputOptionsMakeTheSameSiteAsTheConvertersOptions)
{
    const QString sources = path("src");
    writeTree(sources);
    // MarkedLines is set here but has no counterpart in the converter's options below, so the
    // digests agree only if the site's pages show no trace of it.
    PartOf<FilesPage>(*window).output().showChoice({.Format = TOutputFormat::Inline,
                                             .Reading = TReading::Classic,
                                             .IdPrefix = "s-",
                                             .TitleTemplate = "{name} ({path})",
                                             .MarkedLines = "2"});
    ASSERT_TRUE(makeSite(sources, path("site")));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    // The style sheet lies inside the site's own folder. The converter's run names one at the same
    // place inside expected-css, so both trees hold it as look/listing.css and the pages can link
    // to it alike.
    PartOf<FilesPage>(*window).output().showChoice({.Format = TOutputFormat::Css,
                                             .DarkScheme = "twilight",
                                             .StyleSheet = path("css-site/look/listing.css").toStdString()});
    ASSERT_TRUE(makeSite(sources, path("css-site")));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();

    const PageTexts texts = PartOf<PropertiesPage>(*window).texts();
    const QStringList pageTexts{QStringLiteral("--body-start"), QString::fromStdString(texts.bodyStart),
                                QStringLiteral("--body-end"), QString::fromStdString(texts.bodyEnd)};
    // Each row pairs a site made by the window with the folder the converter fills from the
    // matching options, for example css-site with expected-css.
    const struct {
        QStringList options;
        const char* made;
        const char* expected;
    } runs[] = {
        {{QStringLiteral("--format"), QStringLiteral("inline"), QStringLiteral("--reading"), QStringLiteral("classic"),
          QStringLiteral("--id-prefix"), QStringLiteral("s-"), QStringLiteral("--title"), QStringLiteral("{name} ({path})")},
         "site", "expected"},
        {{QStringLiteral("--format"), QStringLiteral("css"), QStringLiteral("--dark-scheme"), QStringLiteral("twilight"),
          QStringLiteral("--stylesheet"), path("expected-css/look/listing.css")},
         "css-site", "expected-css"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.made);
        QProcess cli;
        cli.start(QStringLiteral(TESSIVO_CLI_PATH),
                  r.options + pageTexts + QStringList{sources, QStringLiteral("-d"), path(r.expected)});
        ASSERT_TRUE(cli.waitForFinished(60'000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        EXPECT_EQ(Digests(path(r.made)), Digests(path(r.expected)));
    }
    // Equal digests would also result if neither side wrote the style sheet, so its presence is
    // checked by itself.
    EXPECT_TRUE(QFile::exists(path("css-site/look/listing.css")));
}

TEST_F(SiteTest, AStoppedBuildLeavesTheOldSiteAsItWas)
{
    const QString sources = path("src");
    writeTree(sources);
    // The second build goes into a folder that holds a site already; with the confirmation off it
    // starts without a question.
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    ASSERT_TRUE(makeSite(sources, path("site")));
    // No build makes this file, so the comparison at the end also shows that a stop keeps what the
    // user added to the site folder.
    WriteBytes(path("site/notes.txt"), "mine");
    const QMap<QString, QByteArray> old = Digests(path("site"));

    // Every page of the new build differs from the old one's, and some are
    // made before the stop.
    writeTree(sources, 120);
    window->findChild<QPlainTextEdit*>(QStringLiteral("BodyStart"))->setPlainText(QStringLiteral("<p>new</p>"));
    // Stopped once the first new pages are staged.
    bool stopped = false;
    QTimer watch;
    // The timer can fire only while the command lets events through, so this runs in the middle of
    // makeSite. It captures locals by reference, which holds because watch is destroyed before
    // stopped.
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        for (const QString& staged : leftovers()) {
            // The search stays at the top of the staged folder, where a page such as
            // unit7.pas.html lands; the one in app is not looked at.
            QDirIterator pages(path(staged.toUtf8().constData()), {QStringLiteral("*.pas.html")}, QDir::Files);
            if (!stopped && pages.hasNext()) {
                // Set before the key is sent, so a tick that comes while the key is being handled
                // does not press Escape again.
                stopped = true;
                QTest::keyClick(window.get(), Qt::Key_Escape);
            }
        }
    });
    watch.start(2);
    ASSERT_TRUE(makeSite(sources, path("site")));
    watch.stop();
    // If the build had ended before a tick saw a page, the old site would be replaced; this tells
    // that case from a stop that failed.
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(PartOf<StatusFields>(*window).status().startsWith(QStringLiteral("Stopped. "))) << PartOf<StatusFields>(*window).status().toStdString();
    EXPECT_EQ(Digests(path("site")), old);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    expectIdle();
}

TEST_F(SiteTest, FoldersThatMakeNoSiteAreRefusedAndAnExistingSiteIsAskedFor)
{
    const QString sources = path("src");
    writeTree(sources);
    WriteBytes(path("file.pas"), PascalSource);
    const struct {
        const char* name;
        QString sources;
        QString site;
        const char* message;
    } cases[] = {
        {"a file", path("file.pas"), path("site"), "is no folder; choose the folder of the sources."},
        {"a missing folder", path("missing"), path("site"), "is no folder; choose the folder of the sources."},
        {"no site folder", sources, {}, "No folder for the site is named; choose one."},
        {"the sources' own folder", sources, sources, "is the folder of the sources itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied in each round, so that the count of one below belongs to this case alone.
        dialogs->errors.clear();
        ASSERT_TRUE(makeSite(c.sources, c.site));
        ASSERT_EQ(dialogs->errors.size(), 1);
        EXPECT_TRUE(dialogs->errors[0].contains(QLatin1String(c.message))) << dialogs->errors[0].toStdString();
        // The first real build comes after this loop, so the folder must be absent in each case,
        // including those that name no site or another one.
        EXPECT_FALSE(QFile::exists(path("site")));
        expectIdle();
    }

    // A folder that holds a site already: replaced only after Yes.
    ASSERT_TRUE(makeSite(sources, path("site")));
    // The marker tells a kept index page from a rebuilt one: after No it must still read "old",
    // after Yes it must not.
    WriteBytes(path("site/index.html"), "old");
    dialogs->answers = {false};
    ASSERT_TRUE(makeSite(sources, path("site")));
    EXPECT_EQ(dialogs->questions.constLast(), QStringLiteral("Replace the site in this folder ?"));
    EXPECT_EQ(ReadBytes(path("site/index.html")), QByteArray("old"));
    dialogs->answers = {true};
    ASSERT_TRUE(makeSite(sources, path("site")));
    EXPECT_NE(ReadBytes(path("site/index.html")), QByteArray("old"));
}

}  // namespace
