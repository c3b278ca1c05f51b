// The conversion commands, Stop, the progress display, the browse buttons and
// View result.
#include <new>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "files.h"
#include "mainform.h"
#include "outputchoice.h"
#include "richclip.h"
#include "sourcefile.h"
#include "statustext.h"

namespace {

std::string LocalName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// A memo's text as the document gets it: UTF-8, lines separated by CR LF.
std::string MemoText(const QPlainTextEdit* memo)
{
    QByteArray text = memo->toPlainText().toUtf8();
    text.replace("\n", "\r\n");
    return text.toStdString();
}

[[noreturn]] void Refuse(const QString& message)
{
    throw TessivoError(message.toStdString());
}

// The clipboard's text as UTF-8. A clipboard without text (an image, say) is
// refused, so that nothing is written and the clipboard keeps what it holds.
std::string ClipboardSource()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString text = data && data->hasText() ? data->text() : QString();
    if (text.isEmpty())
        Refuse(QStringLiteral("The clipboard holds no text"));
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

}  // namespace

void TForm1::FileToFileClick()
{
    RunCommand(tpFile, tpFile, QStringLiteral("F > F"));
}

void TForm1::ClipToFileClick()
{
    RunCommand(tpClipboard, tpFile, QStringLiteral("C > F"));
}

void TForm1::CliptoClipClick()
{
    RunCommand(tpClipboard, tpClipboard, QStringLiteral("C > C"));
}

void TForm1::EnableCommands(bool enabled)
{
    FileToFile->setEnabled(enabled);
    ClipToFile->setEnabled(enabled);
    CliptoClip->setEnabled(enabled);
}

void TForm1::RunCommand(TTextPlace source, TTextPlace target, const QString& modeText)
{
    // A command reached while a conversion runs (a preview's, or a trigger that
    // bypassed the disabled buttons) must not start a second run on FConverter.
    if (ConversionBusy())
        return;
    FCommandActive = true;
    EnableCommands(false);
    FModePanel->setText(modeText);
    StopBtn->setEnabled(true);

    QString failure;
    try {
        RunConversion(source, target);
    } catch (const std::bad_alloc&) {
        failure = tr("Not enough memory for the conversion; the source is too large.");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }

    FCommandActive = false;
    EnableCommands(true);
    StopBtn->setEnabled(false);
    if (!failure.isEmpty()) {
        FProgressBar->setValue(0);
        SetStatusText(failure);
        ViewBtn->setEnabled(false);
        FDialogs->error(this, failure);
    }
    FinishConversion();
}

TForm1::RunPaths TForm1::TakeRunPaths(TTextPlace source, TTextPlace target) const
{
    RunPaths paths;
    if (source == tpFile) {
        paths.source = Input->text();
        if (paths.source.isEmpty())
            Refuse(tr("No source file is named; choose one under \"Source File\"."));
    }
    if (target == tpFile) {
        paths.output = ResolveOutputPath(Output->text(), paths.source);
        if (paths.output.isEmpty())
            Refuse(tr("No output file is named; choose one under \"Output File\"."));
    }
    if (source == tpFile && target == tpFile && IsSameFile(paths.source, paths.output))
        Refuse(tr("The output file \"%1\" is the source file itself; choose another output file.").arg(paths.output));
    return paths;
}

bool TForm1::MayWrite(const QString& output)
{
    if (!ConfirmOvr->isChecked())
        return true;
    const QFileInfo existing(output);
    return !existing.exists() || existing.isDir() || FDialogs->ask(this, QStringLiteral("Overwrite output file ?"));
}

void TForm1::LoadSource(TTextPlace source, const QString& path)
{
    FConverter->SetOutputOptions(ChosenOutput().Options());
    FConverter->SetTitle(MemoText(PageTitle));
    FConverter->SetAddBodyStart(MemoText(BodyStart));
    FConverter->SetAddBodyEnd(MemoText(BodyEnd));
    if (source == tpClipboard)
        FConverter->SetPlain(ClipboardSource());
    else
        LoadFromFile(*FConverter, LocalName(path));
}

void TForm1::DeliverResult(TTextPlace target, const QString& output, const TElementTable& table)
{
    const std::string& html = FConverter->HTML();
    if (target == tpClipboard) {
        // The page's markup as text, the inline listing as HTML: one object, so
        // every application takes the part it understands. The listing is made
        // before the clipboard is touched, so a failure leaves it as it was.
        const std::string listing = InlineListing(table, FConverter->Plain());
        QGuiApplication::clipboard()->setMimeData(ClipboardResult(html, listing).release());
    } else {
        SaveToFile(*FConverter, LocalName(output));
    }
    FLastResult = QByteArray(html.data(), qsizetype(html.size()));
    FLastFragment = FConverter->OutputOptions().Fragment;
}

void TForm1::RunConversion(TTextPlace source, TTextPlace target)
{
    // Paths are read once: edits made while the run pumps events do not reach it.
    const RunPaths paths = TakeRunPaths(source, target);
    // The clipboard is checked before the question, which would be pointless
    // for a run that cannot start.
    if (source == tpClipboard)
        ClipboardSource();
    if (target == tpFile && !MayWrite(paths.output))
        return;

    QElapsedTimer clock;
    clock.start();
    FProgressBar->setValue(0);
    SetStatusText(QStringLiteral("Processing..."));
    LoadSource(source, paths.source);

    // The table the run starts with, for the clipboard's listing: edits made
    // while it runs apply to the next one.
    const TElementTable table = FConverter->Elements();
    const bool completed = FConverter->Convert();
    if (completed)
        DeliverResult(target, paths.output, table);
    ViewBtn->setEnabled(completed);

    const qint64 elapsed = clock.elapsed();
    FProgressBar->setValue(0);
    const qint64 sourceBytes = source == tpFile ? FileSizeByName(paths.source) : qint64(FConverter->Plain().size());
    QString report = RunReportText(elapsed, sourceBytes, qint64(FConverter->HTML().size()));
    FLastTarget = target;
    FLastOutput = paths.output;
    if (!completed) {
        SetStatusText(tr("Stopped. %1").arg(report));
        return;
    }
    if (target == tpFile)
        report += tr(", written to %1").arg(paths.output);
    SetStatusText(report);
    QApplication::beep();
}

void TForm1::StopBtnClick()
{
    FConverter->Stop();
}

void TForm1::ConverterProgress(TTessivoHTML&, int percent)
{
    FProgressBar->setValue(percent);
    QCoreApplication::processEvents();
    if (percent >= 100)
        FProgressBar->setValue(0);
}

void TForm1::Browse(QFileDialog* dialog, QLineEdit* box)
{
    // The dialog opens on the file the box names, preselected.
    const QFileInfo current(box->text());
    if (!box->text().isEmpty() && current.absoluteDir().exists())
        dialog->setDirectory(current.absolutePath());
    dialog->selectFile(box->text().isEmpty() ? QString() : current.fileName());
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        box->setText(dialog->selectedFiles().constFirst());
}

void TForm1::SpeedButton1Click()
{
    Browse(OpenPasDlg, Input);
}

void TForm1::SpeedButton2Click()
{
    Browse(OpenHTMLDlg, Output);
}

void TForm1::ViewBtnClick()
{
    // The last completed run's own result: the file it wrote, or for a
    // clipboard target the copy kept of it, whatever the clipboard holds now.
    // A fragment is shown from that copy, inside a page.
    QString page = FLastOutput;
    try {
        if (FLastTarget == tpClipboard || FLastFragment) {
            if (!FPrivateFolder->isValid())
                Refuse(tr("No private folder could be made for the result page."));
            page = WritePrivateFile(*FPrivateFolder, ResultFileBaseName, ViewedResult());
        }
    } catch (const std::exception& e) {
        FDialogs->error(this, QString::fromUtf8(e.what()));
        return;
    }
    if (!FDialogs->openUrl(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath())))
        FDialogs->error(this, tr("No web browser could be started to show \"%1\".").arg(page));
}
