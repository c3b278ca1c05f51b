/*
 * Runs the site builder as a child process and turns its messages into a result. BuildSite points
 * the job at a staged folder, writes it to the builder's standard input, and then alternates
 * between checking stop, waiting briefly and reading messages. Only a build that ended normally
 * and was not stopped has its pages moved into the output folder. On the other ways out, the local
 * objects undo what was begun as they are destroyed.
 */
#include "siterun.h"

#include <filesystem>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "errortext.h"
#include "fileio/fileio.h"

namespace {

// Gives the free functions here a tr() whose texts are in the translation context SiteBuild.
class Words {
    Q_DECLARE_TR_FUNCTIONS(SiteBuild)
};

// A file the build may replace outside the staged folder, put back as it was
// unless the build is kept.
class KeptFile {
public:
    // Reads the old contents before the builder runs. An empty name means there is nothing to
    // guard, and a file that doesn't exist leaves bytes_ unset, which tells the destructor to
    // remove what the build made.
    explicit KeptFile(std::string name) : name_(std::move(name))
    {
        std::error_code ec;
        if (!name_.empty() && std::filesystem::exists(fileio::PathOf(name_), ec))
            bytes_ = fileio::ReadFile(name_);
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    ~KeptFile()
    {
        if (kept_ || name_.empty())
            return;
        // An exception leaving a destructor would end the program, so a failed restore is
        // swallowed.
        try {
            if (bytes_) {
                fileio::SaveFile(name_, *bytes_);
            } else {
                std::error_code ec;
                std::filesystem::remove(fileio::PathOf(name_), ec);
            }
        } catch (const std::exception&) {
            // It stays as the stopped build left it; nothing more can be done here.
        }
    }
    void keep() { kept_ = true; }

private:
    std::string name_;
    std::optional<std::string> bytes_;
    bool kept_ = false;
};

// Reads the builder's messages into the result as they come.
void TakeMessages(QProcess& builder, SiteBuildResult& result, const std::function<void(int)>& progress)
{
    // Takes whole lines only; the start of a line stays in the process's buffer until the rest has
    // come.
    while (builder.canReadLine()) {
        QByteArray line = builder.readLine();
        line.chop(line.endsWith('\n') ? 1 : 0);
        const std::optional<SiteMessage> message = ParseSiteMessage(std::string_view(line.constData(), std::size_t(line.size())));
        if (!message)
            continue;
        switch (message->kind) {
        case SiteMessage::Kind::Progress:
            result.sourceBytes = message->figures.bytes;
            // With no source bytes there is nothing to divide by. Otherwise the share is of 99,
            // because the pages still have to be moved afterwards: 50 of 200 bytes gives 24.
            if (message->figures.bytes > 0)
                progress(int(message->figures.bytesDone * 99 / message->figures.bytes));
            break;
        case SiteMessage::Kind::Line:
            result.failures << QStringLiteral("%1: %2").arg(QFile::decodeName(QByteArray::fromStdString(message->name)),
                                                            QString::fromUtf8(message->text));
            break;
        case SiteMessage::Kind::Usage:
            result.message = QString::fromUtf8(message->text);
            break;
        }
    }
}

}  // namespace

// The second path is returned without a check, so a builder that is in neither place shows up as a
// failed start in BuildSite.
QString SiteBuilderProgram()
{
    const QString name = QString::fromLatin1(SiteBuilderName.data(), qsizetype(SiteBuilderName.size()));
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString beside = folder.filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(folder.filePath(QStringLiteral(TESSIVO_SITEBUILDER_RELDIR "/") + name));
}

SiteBuildResult BuildSite(const QString& program, const SiteJob& job, const std::atomic<bool>& stop,
                          const std::function<void(int percent)>& progress)
{
    using Ending = SiteBuildResult::Ending;
    // The ending is Failed from the outset, so the early returns for failures need set only a
    // message.
    SiteBuildResult result;
    try {
        fileio::StagedTree staged(job.output);
        SiteJob staging = job;
        staging.output = staged.path();
        staging.stylesheet = job.stylesheet.empty() ? std::string() : staged.StagedName(job.stylesheet);
        // A staged name equal to the original means that the builder writes the real style sheet,
        // which then needs guarding. In the other case the name is empty and the guard does
        // nothing. Declared before builder, it is destroyed after it, so the process has ended
        // before the file is put back.
        KeptFile sheet(staging.stylesheet == job.stylesheet ? job.stylesheet : std::string());

        QProcess builder;
        builder.setProgram(program);
        builder.setStandardErrorFile(QProcess::nullDevice());
        builder.start();
        if (!builder.waitForStarted()) {
            result.message = Words::tr("The site builder \"%1\" cannot be started: %2").arg(program, builder.errorString());
            return result;
        }
        const std::string bytes = EncodeSiteJob(staging);
        builder.write(bytes.data(), qint64(bytes.size()));
        // Marks the end of the job, which the builder reads whole before it starts on the site.
        builder.closeWriteChannel();
        for (bool finished = false; !finished;) {
            if (stop.load(std::memory_order_relaxed)) {
                // Killed at once: its temporaries are in the staged folder, which goes.
                builder.kill();
                builder.waitForFinished();
                result.ending = Ending::Stopped;
                return result;
            }
            // Waits at most 50 ms, so stop is noticed soon. Messages are read once more after the
            // builder has finished, which catches its last lines.
            finished = builder.waitForFinished(50);
            TakeMessages(builder, result, progress);
        }
        // Status 1 means that some pages failed; the site is still put in place, and failures
        // lists those sources. For higher ones, a message the builder sent itself is preferred to
        // the general one.
        if (builder.exitStatus() != QProcess::NormalExit || builder.exitCode() > 1) {
            if (result.message.isEmpty())
                result.message = Words::tr("The site builder ended before the site was made.");
            return result;
        }
        if (stop.load(std::memory_order_relaxed)) {
            result.ending = Ending::Stopped;
            return result;
        }
        // If the move throws, keep is not reached and the style sheet is put back.
        result.pageBytes = staged.MoveInto();
        sheet.keep();
        result.ending = Ending::Completed;
    } catch (const std::exception& e) {
        result.ending = Ending::Failed;
        result.message = ErrorText(e);
    }
    return result;
}
