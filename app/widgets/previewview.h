// The embedded browser of the preview: a web view in a window of its own,
// held in the page by a window container.
//
// The browser draws through the GPU. A browser widget inside the window
// makes Qt destroy the already shown top-level window and create it anew
// with a GPU surface: a new window id, a flicker, and the window manager's
// maximised or full-screen state lost. A window of its own leaves the
// top-level's plain surface alone, and nothing of the browser is loaded
// until this object is made.
#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>

class QQuickItem;
class QQuickView;
class QWidget;

class PreviewView : public QObject {
    Q_OBJECT

public:
    // The view's widget is made a child of parent.
    explicit PreviewView(QWidget* parent);

    // The widget to lay out: the container of the browser's window.
    QWidget* widget() const { return container_; }

    // Loads the file under an address that differs on every call, so the view
    // shows the file as it is now, never a page it kept from before; the page
    // keeps the scroll position of the one it replaces.
    void showFile(const QString& path);

    // Runs script in the page; done, when given, gets its result.
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done = {});
    QPointF scrollPosition() const;

    // Marks every match of text in the page and scrolls to the next one (the
    // previous one when backward); an empty text clears the marks. done gets
    // the match shown (counted from 1, 0 for none) and the number of matches.
    void findText(const QString& text, bool backward, std::function<void(int active, int count)> done = {});

signals:
    // A load started by showFile has ended.
    void loadFinished(bool ok);

private slots:
    // The QML view's own signals; connected by their meta methods, since
    // signals declared in QML have no member to point at.
    void pageLoaded(bool ok);
    void scriptDone(int call, const QVariant& result);
    void found(int active, int count);

private:
    void connectView(const char* signal, const char* slot);

    QQuickView* window_ = nullptr;  // owned by the container
    QWidget* container_ = nullptr;
    QQuickItem* view_ = nullptr;
    qulonglong loads_ = 0;
    QPointF keptScroll_;
    int calls_ = 0;
    std::map<int, std::function<void(const QVariant&)>> pending_;
    std::function<void(int, int)> findDone_;
};
