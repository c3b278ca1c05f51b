// The result page printed, or made a PDF of, as the browser's print style lays
// it out (the HTML5 pages print in their light scheme, long lines wrapped,
// numbers kept). A browser of its own, never shown, loads the page: the
// window keeps its surface (previewview.h) and the preview its page.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QPrinter;
class QWebEngineView;

class ResultPrinter : public QObject {
    Q_OBJECT

public:
    explicit ResultPrinter(QObject* parent = nullptr);
    ~ResultPrinter() override;

    // Whether a print or a PDF is under way (one at a time).
    bool busy() const { return busy_; }
    // Makes a PDF of the page and saves it as pdfPath, replacing that file
    // only once the whole PDF is there.
    void exportPdf(const QString& pagePath, const QString& pdfPath);
    // Prints the page on printer, which must live until finished.
    void print(const QString& pagePath, QPrinter* printer);

signals:
    // The end of a print or a PDF; message says what failed (empty for none).
    void finished(bool ok, const QString& message);

private:
    void load(const QString& pagePath, std::function<void()> then);
    void end(bool ok, const QString& message);

    std::unique_ptr<QWebEngineView> view_;
    bool busy_ = false;
};
