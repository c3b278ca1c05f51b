// The status bar's three fields: the progress bar, the mode of the last
// command, and the status text, shortened in the middle when it does not fit
// (the whole text is its tooltip and what a screen reader reads).
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;

class StatusFields : public QObject {
    Q_OBJECT

public:
    explicit StatusFields(QStatusBar* bar);

    void setProgress(int percent);
    int progress() const;
    void setMode(const QString& text);
    QString mode() const;
    void setStatus(const QString& text);
    QString status() const;

private:
    QProgressBar* progressBar_;
    QLabel* modeField_;
    QLabel* statusField_;
};
