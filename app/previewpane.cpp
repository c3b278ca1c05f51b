#include "previewpane.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include "errortext.h"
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
    // The scheduler reports a failure by its message: in the user's language.
    const auto renderWorded = [this] {
        try {
            render();
        } catch (const std::exception& e) {
            throw std::runtime_error(ErrorText(e).toStdString());
        }
    };
    scheduler_ = new PreviewScheduler(renderWorded, [] { return false; }, this);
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
        view_->showFile(pageFile_);
    emit rendered();
}

void PreviewPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!view_ && !browserTried_)
        startBrowser();
}

void PreviewPane::startBrowser()
{
    // A window of its own (previewview.h): the top-level window stays as it
    // is, and the browser's libraries load only now.
    browserTried_ = true;
    try {
        view_ = new PreviewView(this);
    } catch (const std::exception& e) {
        emit failed(ErrorText(e));
        return;
    }
    QWidget* shown = view_->widget();
    shown->setObjectName(QStringLiteral("SyntaxTest"));
    shown->setAccessibleName(accessibleName());
    shown->setAccessibleDescription(accessibleDescription());
    layout_->addWidget(shown);
    try {
        scheduler_->renderNow();
    } catch (const std::exception& e) {
        emit failed(ErrorText(e));
    }
}
