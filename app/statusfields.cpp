/*
 * Fills the status bar with a progress bar, a short mode field and a status text that takes the
 * remaining width. The setters write straight to the widgets and the getters read from them, so no
 * separate copy of the state is held. The status text is drawn shortened when space is tight,
 * while its label and tooltip keep it whole.
 */
#include "statusfields.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>

namespace {

// A label that draws its text shortened in the middle when it does not fit;
// text() and the tooltip keep all of it.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // A plain label asks for the width of its text, so a long status would keep the window from
    // being narrowed; 20 pixels is enough here.
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's own painting and shortens afresh at each paint, so the text follows a
    // change of width.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

}  // namespace

// The bar is the parent of this object and, through addWidget, of the three widgets, so they all
// go when it does.
StatusFields::StatusFields(QStatusBar* bar) : QObject(bar)
{
    bar->setObjectName(QStringLiteral("StatusBar"));
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedWidth(150);
    progressBar_->setAccessibleName(tr("Progress"));
    progressBar_->setAccessibleDescription(tr("How far the conversion has come"));
    modeField_ = new QLabel;
    modeField_->setObjectName(QStringLiteral("StatusPanel1"));
    modeField_->setAlignment(Qt::AlignCenter);
    modeField_->setMinimumWidth(50);
    // The two texts are their own accessible names, so that a screen reader
    // reads what they say; the descriptions say what they are.
    modeField_->setAccessibleDescription(tr("The last command: F > F, C > F or C > C"));
    statusField_ = new ElidedLabel;
    statusField_->setObjectName(QStringLiteral("StatusPanel2"));
    statusField_->setAccessibleDescription(tr("What the last command did"));
    bar->addWidget(progressBar_);
    bar->addWidget(modeField_);
    bar->addWidget(statusField_, 1);
}

// QProgressBar ignores a value outside its range: 101 leaves the bar, and what progress returns,
// as they were.
void StatusFields::setProgress(int percent)
{
    progressBar_->setValue(percent);
}

int StatusFields::progress() const
{
    return progressBar_->value();
}

void StatusFields::setMode(const QString& text)
{
    modeField_->setText(text);
}

QString StatusFields::mode() const
{
    return modeField_->text();
}

void StatusFields::setStatus(const QString& text)
{
    statusField_->setText(text);
    statusField_->setToolTip(text);
    // The text doubles as the accessible name, so a new text is announced as a change of name, and
    // only when an assistive tool is listening.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(statusField_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString StatusFields::status() const
{
    return statusField_->text();
}
