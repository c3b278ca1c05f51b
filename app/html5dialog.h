// The HTML5 formats' options of the Output group: the dark scheme and the
// style sheet (css), the id prefix, the marked lines and the listing's font
// (both HTML5 formats), and the title of every page.
#pragma once

#include <QDialog>

#include "settings/outputchoice.h"

class QComboBox;
class QLabel;
class QLineEdit;

class Html5OptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit Html5OptionsDialog(QWidget* parent = nullptr);

    void showChoice(const TOutputChoice& choice);
    // choice with the dialog's options in it.
    TOutputChoice choice(TOutputChoice choice) const;

    // OK takes only values the options can hold; else the dialog says why.
    void done(int result) override;

private:
    QLineEdit* edit(const char* name, const QString& description);
    void browseStyleSheet();
    void chooseFont();

    QComboBox* darkSchemeBox_ = nullptr;
    QLineEdit* styleSheetEdit_ = nullptr;
    QLineEdit* idPrefixEdit_ = nullptr;
    QLineEdit* titleEdit_ = nullptr;
    QLineEdit* markedLinesEdit_ = nullptr;
    QLineEdit* fontEdit_ = nullptr;
    QLabel* problem_ = nullptr;
};
