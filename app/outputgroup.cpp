/*
 * Builds the controls that say what kind of page is made and turns them to and from one
 * TOutputChoice. The options of the HTML5 dialog have no control here and live in html5_. choice()
 * starts from that copy and lays the controls' values over it, so the format, fragment, line
 * numbers and reading stored in html5_ itself may be out of date. A change in one of those four
 * controls reaches changed() through update(); the dialog's handler emits it directly.
 */
#include "outputgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "html5dialog.h"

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
    readingBox_ = new QComboBox;
    readingBox_->setObjectName(QStringLiteral("OutputReading"));
    // Entries in the order of TReading.
    readingBox_->addItem(tr("Modern: as Free Pascal 3.2 and Delphi 12 read it"));
    readingBox_->addItem(tr("Classic: as the first versions read it"));
    readingBox_->setAccessibleName(tr("Reading"));
    readingBox_->setAccessibleDescription(
        tr("How the source is read: directives, asm blocks and today's literals, or the first versions' way"));
    readingLabel_ = new QLabel(tr("Rea&ding"));
    readingLabel_->setObjectName(QStringLiteral("ReadingLabel"));
    readingLabel_->setBuddy(readingBox_);
    lineNumbersBox_ = new QCheckBox(tr("&Line numbers"));
    lineNumbersBox_->setObjectName(QStringLiteral("LineNumbers"));
    lineNumbersBox_->setToolTip(tr("Numbers every line and lets a link point at it; the HTML5 formats only"));
    lineNumbersBox_->setAccessibleDescription(lineNumbersBox_->toolTip());

    html5Button_ = new QPushButton(tr("HTML&5 options..."));
    html5Button_->setObjectName(QStringLiteral("Html5OptionsButton"));
    html5Button_->setAccessibleDescription(
        tr("The dark scheme, the style sheet, the id prefix, the title, the marked lines and the font"));

    // The controls were made without a parent; placing them in this layout makes them children of
    // the group, which deletes them with itself.
    auto* layout = new QFormLayout(this);
    layout->addRow(formatLabel_, formatBox_);
    layout->addRow(readingLabel_, readingBox_);
    layout->addRow(fragmentBox_);
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(lineNumbersBox_);
    lastRow->addStretch(1);
    lastRow->addWidget(html5Button_);
    layout->addRow(lastRow);

    // Connected only after the boxes are filled, because the first addItem() moves the index from
    // -1 to 0 and would already call update().
    connect(formatBox_, &QComboBox::currentIndexChanged, this, &OutputGroup::update);
    connect(readingBox_, &QComboBox::currentIndexChanged, this, &OutputGroup::update);
    connect(fragmentBox_, &QCheckBox::toggled, this, &OutputGroup::update);
    connect(lineNumbersBox_, &QCheckBox::toggled, this, &OutputGroup::update);
    connect(html5Button_, &QPushButton::clicked, this, &OutputGroup::editHtml5Options);
    // No update() has run yet, and the format box starts at its first entry, the classic one, so
    // the state update() would give is set by hand.
    lineNumbersBox_->setEnabled(false);
}

TOutputChoice OutputGroup::choice() const
{
    TOutputChoice choice = html5_;
    const int index = formatBox_->currentIndex();
    // An index of -1 (nothing selected) keeps the format of html5_. Css is the upper bound, so a
    // format added after it needs this test changed too.
    if (index >= 0 && index <= int(TOutputFormat::Css))
        choice.Format = TOutputFormat(index);
    choice.Fragment = fragmentBox_->isChecked();
    // Reads the mark and not whether the box is enabled: under the classic format a ticked box
    // still gives true.
    choice.LineNumbers = lineNumbersBox_->isChecked();
    const int reading = readingBox_->currentIndex();
    if (reading >= 0 && reading < int(Readings.size()))
        choice.Reading = Readings[reading];
    return choice;
}

void OutputGroup::showChoice(const TOutputChoice& choice)
{
    // Set before the controls, since each setter below that alters its control emits changed() at
    // once, and a listener calling choice() then already gets the new options. Until the last
    // setter has run, such a listener sees old and new control values mixed.
    html5_ = choice;
    formatBox_->setCurrentIndex(int(choice.Format));
    fragmentBox_->setChecked(choice.Fragment);
    lineNumbersBox_->setChecked(choice.LineNumbers);
    readingBox_->setCurrentIndex(int(choice.Reading));
}

QList<QWidget*> OutputGroup::tabOrder() const
{
    return {formatBox_, readingBox_, fragmentBox_, lineNumbersBox_, html5Button_};
}

bool OutputGroup::editHtml5Options()
{
    Html5OptionsDialog dialog(this);
    dialog.showChoice(html5_);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TOutputChoice edited = dialog.choice(html5_);
    // Accepted without an edit still counts as taken, but nothing is announced.
    if (edited == html5_)
        return true;
    html5_ = edited;
    emit changed();
    return true;
}

// Hides QWidget::update() within this class, so a plain update() here is no request to repaint.
void OutputGroup::update()
{
    // The box keeps its mark under classic, so going back to an HTML5 format
    // brings the user's line numbers back.
    lineNumbersBox_->setEnabled(choice().Format != TOutputFormat::Classic);
    emit changed();
}
