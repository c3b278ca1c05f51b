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
#include <QPlainTextEdit>
#include <QProgressBar>

#include "files.h"
#include "mainform.h"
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
    if (!failure.isEmpty())
        FDialogs->error(this, failure);
    FinishConversion();
}

void TForm1::RunConversion(TTextPlace source, TTextPlace target)
{
    // Paths are read once: edits made while the run pumps events do not reach it.
    const QString sourcePath = Input->text();
    const QString outputPath = Output->text();

    if (source == tpFile && target == tpFile && IsSameFile(sourcePath, outputPath))
        throw TessivoError(
            tr("The output file \"%1\" is the source file itself; choose another output file.").arg(outputPath).toStdString());

    if (target == tpFile && ConfirmOvr->isChecked()) {
        const QFileInfo existing(outputPath);
        if (existing.exists() && !existing.isDir() && !FDialogs->ask(this, QStringLiteral("Overwrite output file ?")))
            return;
    }

    QElapsedTimer clock;
    clock.start();
    FProgressBar->setValue(0);
    SetStatusText(QStringLiteral("Processing..."));

    FConverter->SetTitle(MemoText(PageTitle));
    FConverter->SetAddBodyStart(MemoText(BodyStart));
    FConverter->SetAddBodyEnd(MemoText(BodyEnd));

    if (source == tpClipboard) {
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        FConverter->SetPlain(std::string(text.constData(), size_t(text.size())));
    } else {
        FConverter->LoadFromFile(LocalName(sourcePath));
    }

    const bool completed = FConverter->Convert();
    if (completed) {
        if (target == tpClipboard) {
            const std::string& html = FConverter->HTML();
            // Plain text only: the clipboard gets the markup as text, not as a
            // rendered HTML fragment.
            QGuiApplication::clipboard()->setText(QString::fromUtf8(html.data(), qsizetype(html.size())));
        } else {
            FConverter->SaveToFile(LocalName(outputPath));
        }
        ViewBtn->setEnabled(true);
    } else {
        ViewBtn->setEnabled(false);
    }

    const qint64 elapsed = clock.elapsed();
    FProgressBar->setValue(0);
    const qint64 sourceBytes =
        source == tpFile ? FileSizeByName(sourcePath) : qint64(FConverter->Plain().size());
    SetStatusText(RunReportText(elapsed, sourceBytes, qint64(FConverter->HTML().size())));

    FLastTarget = target;
    FLastOutput = outputPath;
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
    const QString text = box->text();
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        dialog->setDirectory(text.left(slash + 1));
    dialog->selectFile(QString());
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
    try {
        if (FLastTarget == tpClipboard) {
            WriteTempFile(*FPrivateFolder, TextAsCrLfLines(QGuiApplication::clipboard()->text()));
            FDialogs->openUrl(QUrl::fromLocalFile(FTempFileName));
        } else {
            FDialogs->openUrl(QUrl::fromLocalFile(QFileInfo(FLastOutput).absoluteFilePath()));
        }
    } catch (const std::exception& e) {
        FDialogs->error(this, QString::fromUtf8(e.what()));
    }
}
