// The Output group of the Files page: which kind of result the commands, View
// result and the preview make, kept in section "Output" of the user's store.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStringDecoder>

#include "mainform.h"
#include "outputchoice.h"
#include "previewscheduler.h"
#include "userstore.h"

QGroupBox* TForm1::CreateOutputGroup()
{
    OutputGroup = new QGroupBox(QStringLiteral("Output"));
    OutputGroup->setObjectName(QStringLiteral("OutputGroup"));
    OutputFormat = new QComboBox;
    OutputFormat->setObjectName(QStringLiteral("OutputFormat"));
    // Entries in the order of TOutputFormat.
    OutputFormat->addItem(QStringLiteral("Classic page (HTML 3.2 tags)"));
    OutputFormat->addItem(QStringLiteral("HTML5 with inline styles"));
    OutputFormat->addItem(QStringLiteral("HTML5 with CSS classes"));
    FormatLabel = new QLabel(QStringLiteral("&Format"));
    FormatLabel->setObjectName(QStringLiteral("FormatLabel"));
    FormatLabel->setBuddy(OutputFormat);
    Fragment = new QCheckBox(QStringLiteral("Fra&gment: only the listing, to paste into a page"));
    Fragment->setObjectName(QStringLiteral("Fragment"));
    LineNumbers = new QCheckBox(QStringLiteral("&Line numbers"));
    LineNumbers->setObjectName(QStringLiteral("LineNumbers"));
    LineNumbers->setToolTip(QStringLiteral("Numbers every line and lets a link point at it; the HTML5 formats only"));

    auto* layout = new QFormLayout(OutputGroup);
    layout->addRow(FormatLabel, OutputFormat);
    layout->addRow(Fragment);
    layout->addRow(LineNumbers);

    connect(OutputFormat, &QComboBox::currentIndexChanged, this, &TForm1::OutputChoiceChange);
    connect(Fragment, &QCheckBox::toggled, this, &TForm1::OutputChoiceChange);
    connect(LineNumbers, &QCheckBox::toggled, this, &TForm1::OutputChoiceChange);
    OutputChoiceChange();
    return OutputGroup;
}

TOutputChoice TForm1::ChosenOutput() const
{
    TOutputChoice choice;
    const int index = OutputFormat->currentIndex();
    if (index >= 0 && index <= int(TOutputFormat::Css))
        choice.Format = TOutputFormat(index);
    choice.Fragment = Fragment->isChecked();
    choice.LineNumbers = LineNumbers->isChecked();
    return choice;
}

void TForm1::ShowOutputChoice(const TOutputChoice& choice)
{
    OutputFormat->setCurrentIndex(int(choice.Format));
    Fragment->setChecked(choice.Fragment);
    LineNumbers->setChecked(choice.LineNumbers);
}

void TForm1::OutputChoiceChange()
{
    // The box keeps its mark under classic, so going back to an HTML5 format
    // brings the user's line numbers back.
    LineNumbers->setEnabled(ChosenOutput().Format != TOutputFormat::Classic);
    if (RefreshPreview)
        RefreshPreview->markStale();
}

void TForm1::LoadOutputGroup()
{
    const auto settings = OpenUserSettings();
    QSettingsHighlightStore store(*settings);
    ShowOutputChoice(LoadOutputChoice(store));
}

void TForm1::SaveOutputGroup()
{
    const auto settings = OpenUserSettings();
    QSettingsHighlightStore store(*settings);
    SaveOutputChoice(store, ChosenOutput());
    FlushSettings(*settings);
}

QByteArray TForm1::ViewedResult() const
{
    if (!FLastFragment)
        return FLastResult;
    // A browser shows a bare fragment in quirks mode and guesses its bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(FLastResult);
    const std::string page =
        FragmentPage(std::string_view(FLastResult.constData(), std::size_t(FLastResult.size())), !decoder.hasError());
    return QByteArray(page.data(), qsizetype(page.size()));
}
