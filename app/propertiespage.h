// The HTML Properties page: the page title and the texts before and after the
// listing.
#pragma once

#include <string>

#include <QWidget>

class QPlainTextEdit;

struct PageTexts {
    // As the document gets them: UTF-8, lines separated by CR LF.
    std::string title;
    std::string bodyStart;
    std::string bodyEnd;
};

class PropertiesPage : public QWidget {
    Q_OBJECT

public:
    explicit PropertiesPage(QWidget* parent = nullptr);

    PageTexts texts() const;

private:
    QPlainTextEdit* titleEdit_;
    QPlainTextEdit* bodyStartEdit_;
    QPlainTextEdit* bodyEndEdit_;
};
