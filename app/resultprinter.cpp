/*
 * Loads a page into a hidden browser view and then prints it or saves it as a PDF, one job at a
 * time. Each job goes through load(), whose continuation does the work once the page has loaded,
 * and every path ends in end(), which frees the printer and emits finished(). A request made while
 * busy_ is set is dropped without a signal.
 */
#include "resultprinter.h"

#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "errortext.h"
#include "fileio/fileio.h"

namespace {

// The paper of the user's country, with the margins of a printed letter.
QPageLayout PaperLayout()
{
    // QLocale has a separate value for the British system, so a British locale gets A4. With 15 mm
    // margins A4 leaves 180 by 267 mm.
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

}  // namespace

ResultPrinter::ResultPrinter(QObject* parent) : QObject(parent) {}

// Defined here, where QWebEngineView is a complete type, as the unique_ptr needs to delete it.
ResultPrinter::~ResultPrinter() = default;

void ResultPrinter::load(const QString& pagePath, std::function<void()> then)
{
    busy_ = true;
    if (!view_) {
        view_ = std::make_unique<QWebEngineView>();
        view_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    // One load at a time: the answer to the last one goes.
    disconnect(view_.get(), &QWebEngineView::loadFinished, this, nullptr);
    connect(view_.get(), &QWebEngineView::loadFinished, this, [this, pagePath, then = std::move(then)](bool ok) {
        // Cut before end() or then() runs: a receiver of finished() may start the next job at
        // once, and its new connection must not be the one removed.
        disconnect(view_.get(), &QWebEngineView::loadFinished, this, nullptr);
        if (!ok) {
            end(false, tr("The page \"%1\" could not be laid out for printing.").arg(pagePath));
            return;
        }
        then();
    });
    view_->load(QUrl::fromLocalFile(pagePath));
}

void ResultPrinter::exportPdf(const QString& pagePath, const QString& pdfPath)
{
    if (busy_)
        return;
    load(pagePath, [this, pdfPath] {
        view_->page()->printToPdf(
            [this, pdfPath](const QByteArray& pdf) {
                // Qt reports a failed PDF by empty data.
                if (pdf.isEmpty()) {
                    end(false, tr("No PDF could be made of the page."));
                    return;
                }
                try {
                    fileio::SaveFile(QFile::encodeName(pdfPath).toStdString(),
                                     std::string_view(pdf.constData(), std::size_t(pdf.size())));
                } catch (const std::exception& e) {
                    end(false, ErrorText(e));
                    return;
                }
                end(true, {});
            },
            PaperLayout());
    });
}

void ResultPrinter::print(const QString& pagePath, QPrinter* printer)
{
    if (busy_)
        return;
    load(pagePath, [this, printer] {
        connect(view_.get(), &QWebEngineView::printFinished, this, [this](bool ok) {
            disconnect(view_.get(), &QWebEngineView::printFinished, this, nullptr);
            end(ok, ok ? QString() : tr("The page could not be printed."));
        });
        view_->print(printer);
    });
}

void ResultPrinter::end(bool ok, const QString& message)
{
    // Cleared before the signal, so a receiver can start the next job from its slot.
    busy_ = false;
    emit finished(ok, message);
}
