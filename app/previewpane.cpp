#include "previewpane.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "files.h"
#include "previewview.h"
#include "sample.h"

PreviewPane::PreviewPane(Input input, const QTemporaryDir* folder, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), folder_(folder)
{
    setMinimumSize(50, 50);
    setAccessibleName(tr("Preview"));
    setAccessibleDescription(tr("A sample of Pascal shown with the scheme being edited"));
    if (folder_ && folder_->isValid())
        pageFile_ = folder_->filePath(QLatin1String(TempFileBaseName));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    scheduler_ = new PreviewScheduler([this] { render(); }, [] { return false; }, this);
    connect(scheduler_, &PreviewScheduler::failed, this, &PreviewPane::failed);
}

void PreviewPane::render()
{
    if (pageFile_.isEmpty())
        throw std::runtime_error(tr("No private folder for the preview file could be made; the preview is off.")
                                     .toStdString());
    auto [table, options] = input_();
    converter_.SetElements(table);
    const std::string page = RenderPreview(converter_, options);
    WritePrivateFile(*folder_, TempFileBaseName, QByteArrayView(page.data(), qsizetype(page.size())));
    if (view_)
        ShowPreviewFile(view_, pageFile_);
    emit rendered();
}

void PreviewPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!view_)
        startBrowser();
}

void PreviewPane::startBrowser()
{
    // The browser draws through a render-to-texture child, which makes Qt
    // create the window once more with a surface for it (the window blanks
    // for a moment, once). Giving the window that surface from the start
    // would load the OpenGL libraries into every run, 60 MB here even when
    // the preview is never looked at.
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("SyntaxTest"));
    view_->setAccessibleName(accessibleName());
    view_->setAccessibleDescription(accessibleDescription());
    layout_->addWidget(view_);
    try {
        scheduler_->renderNow();
    } catch (const std::exception& e) {
        emit failed(QString::fromUtf8(e.what()));
    }
}
