/*
 * Builds the Output group and translates between its three controls and a TOutputChoice. Each
 * change by the user or by showChoice passes through update, which adjusts the line numbers box
 * and then emits changed; listeners fetch the new state with choice. The controls themselves are
 * the only place where the state is kept.
 */
#include "outputgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

OutputGroup::OutputGroup(QWidget* parent) : QGroupBox(tr("Output"), parent)
{
    setObjectName(QStringLiteral("OutputGroup"));
    formatBox_ = new QComboBox;
    formatBox_->setObjectName(QStringLiteral("OutputFormat"));
    // Entries in the order of TOutputFormat.
    formatBox_->addItem(tr("Classic page (HTML 3.2 tags)"));
    formatBox_->addItem(tr("HTML5 with inline styles"));
    formatBox_->addItem(tr("HTML5 with CSS classes"));
    formatBox_->setAccessibleName(tr("Format"));
    formatBox_->setAccessibleDescription(tr("The kind of page every command, View result and the preview make"));
    formatLabel_ = new QLabel(tr("Fo&rmat"));
    formatLabel_->setObjectName(QStringLiteral("FormatLabel"));
    formatLabel_->setBuddy(formatBox_);
    fragmentBox_ = new QCheckBox(tr("Fra&gment: only the listing, to paste into a page"));
    fragmentBox_->setObjectName(QStringLiteral("Fragment"));
    fragmentBox_->setAccessibleDescription(tr("Makes only the listing, without the page around it"));
    lineNumbersBox_ = new QCheckBox(tr("&Line numbers"));
    lineNumbersBox_->setObjectName(QStringLiteral("LineNumbers"));
    lineNumbersBox_->setToolTip(tr("Numbers every line and lets a link point at it; the HTML5 formats only"));
    lineNumbersBox_->setAccessibleDescription(lineNumbersBox_->toolTip());

    auto* layout = new QFormLayout(this);
    layout->addRow(formatLabel_, formatBox_);
    layout->addRow(fragmentBox_);
    layout->addRow(lineNumbersBox_);

    // Connected only after the entries are added, because the first addItem moves the index from
    // -1 to 0 and would already emit changed.
    connect(formatBox_, &QComboBox::currentIndexChanged, this, &OutputGroup::update);
    connect(fragmentBox_, &QCheckBox::toggled, this, &OutputGroup::update);
    connect(lineNumbersBox_, &QCheckBox::toggled, this, &OutputGroup::update);
    // Matches entry 0, the classic page, which is selected at the start; update has not run yet.
    lineNumbersBox_->setEnabled(false);
}

TOutputChoice OutputGroup::choice() const
{
    TOutputChoice choice;
    // The index is -1 when no entry is selected; the format then stays at TOutputChoice's default.
    // Otherwise the position is the enum value, so entry 2 gives Css.
    const int index = formatBox_->currentIndex();
    if (index >= 0 && index <= int(TOutputFormat::Css))
        choice.Format = TOutputFormat(index);
    choice.Fragment = fragmentBox_->isChecked();
    // Reported as marked even while the box is disabled under the classic format.
    choice.LineNumbers = lineNumbersBox_->isChecked();
    return choice;
}

void OutputGroup::showChoice(const TOutputChoice& choice)
{
    // Each setter that really changes its control emits changed, so showing one choice can give up
    // to three signals, the earlier ones with a mix of old and new values.
    formatBox_->setCurrentIndex(int(choice.Format));
    fragmentBox_->setChecked(choice.Fragment);
    lineNumbersBox_->setChecked(choice.LineNumbers);
}

QList<QWidget*> OutputGroup::tabOrder() const
{
    return {formatBox_, fragmentBox_, lineNumbersBox_};
}

void OutputGroup::update()
{
    // The box keeps its mark under classic, so going back to an HTML5 format
    // brings the user's line numbers back.
    lineNumbersBox_->setEnabled(choice().Format != TOutputFormat::Classic);
    emit changed();
}
