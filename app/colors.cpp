// The colour-scheme editor of the Colors page and the live preview below it.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include "colorgrid.h"
#include "files.h"
#include "mainform.h"
#include "outputchoice.h"
#include "previewscheduler.h"
#include "previewview.h"
#include "sample.h"
#include "scheme.h"

void TForm1::ConnectColorsPage()
{
    // currentRowChanged and toggled fire for the program's changes too, which
    // ElementListClick relies on: each box it sets writes its attribute back.
    connect(ElementList, &QListWidget::currentRowChanged, this, &TForm1::ElementListClick);
    connect(ColorGrid, &TColorGrid::changed, this, &TForm1::ColorGridChange);
    connect(Bold, &QCheckBox::toggled, this, &TForm1::BoldClick);
    connect(Italic, &QCheckBox::toggled, this, &TForm1::ItalicClick);
    connect(Underline, &QCheckBox::toggled, this, &TForm1::UnderlineClick);
    connect(Strike, &QCheckBox::toggled, this, &TForm1::StrikeClick);
    connect(Foreground, &QCheckBox::toggled, this, &TForm1::ForegroundClick);
    // activated: the user's pick only. Loading the stored index shows it without
    // applying it.
    connect(ColorSpeedSetting, &QComboBox::activated, this, &TForm1::ColorSpeedSettingChange);
    connect(PreviewBtn, &QPushButton::clicked, this, &TForm1::PreviewBtnClick);
}

TElementKind TForm1::SelectedElement() const
{
    const int row = ElementList->currentRow();
    return static_cast<TElementKind>(row >= 0 && row < ElementKindCount ? row : 0);
}

void TForm1::ElementListClick()
{
    const TElementKind k = SelectedElement();
    // A colour no cell holds (a hand-edited setting) selects no cell, and the
    // grid's change handler then leaves the element's colour alone.
    ColorGrid->SetForegroundIndex(TColorGrid::ColorToIndex(FConverter->ElementColor(k)));
    Bold->setChecked(FConverter->ElementStyle(k) & esBold);
    Italic->setChecked(FConverter->ElementStyle(k) & esItalic);
    Underline->setChecked(FConverter->ElementStyle(k) & esUnderline);
    Strike->setChecked(FConverter->ElementStyle(k) & esStrikeOut);
    Foreground->setChecked(FConverter->UseDefaultColor(k));
    // The handlers set off above wrote back only what was just shown.
    RefreshPreview->markCurrent();
}

void TForm1::ColorGridChange()
{
    if (const auto color = ColorGrid->GetForegroundColor())
        FConverter->SetElementColor(SelectedElement(), *color);
    RefreshPreview->markStale();
}

void TForm1::SetSelectedStyle(TElementStyle style, bool on)
{
    const TElementKind k = SelectedElement();
    const TElementStyles styles = FConverter->ElementStyle(k);
    FConverter->SetElementStyle(k, on ? (styles | style) : (styles & ~style));
    RefreshPreview->markStale();
}

void TForm1::BoldClick()
{
    SetSelectedStyle(esBold, Bold->isChecked());
}

void TForm1::ItalicClick()
{
    SetSelectedStyle(esItalic, Italic->isChecked());
}

void TForm1::UnderlineClick()
{
    SetSelectedStyle(esUnderline, Underline->isChecked());
}

void TForm1::StrikeClick()
{
    SetSelectedStyle(esStrikeOut, Strike->isChecked());
}

void TForm1::ForegroundClick()
{
    const bool useDefault = Foreground->isChecked();
    ColorGrid->EnableForeground(!useDefault);
    FConverter->SetUseDefaultColor(SelectedElement(), useDefault);
    RefreshPreview->markStale();
}

void TForm1::ColorSpeedSettingChange(int index)
{
    try {
        ApplySpeedSetting(*FConverter, index);
    } catch (const std::exception& e) {
        FDialogs->error(this, QString::fromUtf8(e.what()));
        return;
    }
    ElementListClick();
    RefreshPreview->renderNow();
}

void TForm1::PreviewBtnClick()
{
    // One conversion at a time: a preview asked for during a run waits for a
    // later tick.
    if (ConversionBusy()) {
        RefreshPreview->markStale();
        return;
    }
    if (!FPrivateFolder->isValid()) {
        FDialogs->error(this, tr("No private folder for the preview file could be made; the preview is off."));
        return;
    }
    EnableCommands(false);
    QString failure;
    try {
        const std::string page = RenderPreview(*FConverter, ChosenOutput().Options());
        WritePrivateFile(*FPrivateFolder, TempFileBaseName, QByteArrayView(page.data(), qsizetype(page.size())));
        ShowPreviewFile(SyntaxTest, FTempFileName);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    EnableCommands(true);
    if (!failure.isEmpty())
        FDialogs->error(this, failure);
    FinishConversion();
}
