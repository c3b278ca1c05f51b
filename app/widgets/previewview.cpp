/*
 * Hosts a QML web view in its own window and bridges it to C++ callbacks. Calls go in by invoking
 * the view's QML functions, and answers come back later as QML signals connected to the private
 * slots. Script results are matched to their callbacks by call number, while a search has a single
 * callback. A reload carries the scroll position over: showFile notes it and pageLoaded applies
 * it.
 */
#include "previewview.h"

#include <stdexcept>

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

namespace {

// The web view with the few signals and calls needed here in a form C++ can
// reach: the view's own take JavaScript callbacks and give gadget values.
constexpr char ViewSource[] = R"(
import QtQuick
import QtWebEngine
WebEngineView {
    signal pageLoaded(bool ok)
    signal scriptDone(int call, var result)
    signal found(int active, int count)
    onLoadingChanged: function(info) {
        if (info.status === WebEngineView.LoadSucceededStatus)
            pageLoaded(true)
        else if (info.status === WebEngineView.LoadFailedStatus)
            pageLoaded(false)
    }
    onFindTextFinished: function(result) { found(result.activeMatch, result.numberOfMatches) }
    function run(call, script) { runJavaScript(script, function(result) { scriptDone(call, result) }) }
    function find(text, backward) { findText(text, backward ? WebEngineView.FindBackward : 0) }
}
)";

}  // namespace

PreviewView::PreviewView(QWidget* parent) : QObject(parent)
{
    window_ = new QQuickView;
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(window_->engine());
    component.setData(ViewSource, QUrl());
    QObject* root = component.create();
    // create() gives null when the source does not load, and the cast gives null for a root that
    // is no item, so one test covers both.
    view_ = qobject_cast<QQuickItem*>(root);
    if (!view_) {
        delete root;
        delete window_;
        throw std::runtime_error("The preview's browser cannot start: " + component.errorString().toStdString());
    }
    window_->setContent(QUrl(), &component, view_);
    // The container owns the window from here on.
    container_ = QWidget::createWindowContainer(window_, parent);
    container_->setFocusPolicy(Qt::StrongFocus);
    connectView("pageLoaded(bool)", "pageLoaded(bool)");
    connectView("scriptDone(int,QVariant)", "scriptDone(int,QVariant)");
    connectView("found(int,int)", "found(int,int)");
}

void PreviewView::connectView(const char* signal, const char* slot)
{
    const QMetaObject* from = view_->metaObject();
    const QMetaObject* to = metaObject();
    // The lookup is by text, and a signature that does not match gives index -1 and no connection.
    // The strings must therefore follow ViewSource and the slots, in Qt's normalised form: a QML
    // var and a const QVariant& are both written QVariant.
    connect(view_, from->method(from->indexOfSignal(signal)), this, to->method(to->indexOfSlot(slot)));
}

void PreviewView::showFile(const QString& path)
{
    // A redraw after an edit keeps the place the user scrolled to: the new
    // page is scrolled there once it has loaded.
    keptScroll_ = ++loads_ == 1 ? QPointF() : scrollPosition();
    // fromLocalFile encodes characters such as # and ? in the path, so they cannot be taken for
    // the query added below; the third call adds load=3.
    QUrl url = QUrl::fromLocalFile(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("load"), QString::number(loads_));
    url.setQuery(query);
    view_->setProperty("url", url);
}

void PreviewView::pageLoaded(bool ok)
{
    // A null point means the first load or a page at its top, where no scrolling is needed. The
    // script is sent before loadFinished, so scripts started by its receivers come after it.
    if (ok && !keptScroll_.isNull())
        runJavaScript(QStringLiteral("window.scrollTo(%1, %2)").arg(keptScroll_.x()).arg(keptScroll_.y()));
    emit loadFinished(ok);
}

void PreviewView::runJavaScript(const QString& script, std::function<void(const QVariant&)> done)
{
    const int call = ++calls_;
    // Stored before the script is sent, so the answer finds its entry. A script without a callback
    // leaves none, and scriptDone then drops its result.
    if (done)
        pending_.emplace(call, std::move(done));
    QMetaObject::invokeMethod(view_, "run", Q_ARG(QVariant, call), Q_ARG(QVariant, script));
}

void PreviewView::scriptDone(int call, const QVariant& result)
{
    const auto pending = pending_.find(call);
    if (pending == pending_.end())
        return;
    // Taken out of the map before it is called, because the callback may run another script and so
    // change pending_.
    const auto done = std::move(pending->second);
    pending_.erase(pending);
    // A JavaScript array or object arrives as a script value.
    done(result.metaType() == QMetaType::fromType<QJSValue>() ? result.value<QJSValue>().toVariant() : result);
}

QPointF PreviewView::scrollPosition() const
{
    return view_->property("scrollPosition").toPointF();
}

void PreviewView::findText(const QString& text, bool backward, std::function<void(int active, int count)> done)
{
    // A new search replaces the callback of the one before, also with an empty one; unlike a
    // script's callback it is kept after the answer.
    findDone_ = std::move(done);
    QMetaObject::invokeMethod(view_, "find", Q_ARG(QVariant, text), Q_ARG(QVariant, backward));
}

void PreviewView::found(int active, int count)
{
    if (findDone_)
        findDone_(active, count);
}
