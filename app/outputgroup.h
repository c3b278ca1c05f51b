// The Output group of the Files page: which kind of result the commands, View
// result and the preview make. One row per choice; a new choice is one more
// row here and one more value of TOutputChoice.
#pragma once

#include <QGroupBox>

#include "settings/outputchoice.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class OutputGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit OutputGroup(QWidget* parent = nullptr);

    // What the controls show; every command takes it when it starts.
    TOutputChoice choice() const;
    void showChoice(const TOutputChoice& choice);
    // The controls in their Tab order, for the page's chain.
    QList<QWidget*> tabOrder() const;
    // The HTML5 options' dialog; true when the user took its options.
    bool editHtml5Options();

signals:
    void changed();

private:
    void update();

    QLabel* formatLabel_;
    QComboBox* formatBox_;
    QLabel* readingLabel_;
    QComboBox* readingBox_;
    QCheckBox* fragmentBox_;
    QCheckBox* lineNumbersBox_;
    QPushButton* html5Button_;
    // The options the dialog edits, kept here between its showings.
    TOutputChoice html5_;
};
