#include "previewview.h"

#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

void ShowPreviewFile(QWebEngineView* view, const QString& path)
{
    // The count lives on the view, so each view numbers its own loads.
    static constexpr char CountProperty[] = "tessivoPreviewLoads";
    const qulonglong count = view->property(CountProperty).toULongLong() + 1;
    view->setProperty(CountProperty, count);

    // A redraw after an edit keeps the place the user scrolled to: the new
    // page is scrolled there once it has loaded.
    static constexpr char ScrollProperty[] = "tessivoPreviewScroll";
    if (count == 1) {
        QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool ok) {
            const QPointF position = view->property(ScrollProperty).toPointF();
            if (ok && !position.isNull())
                view->page()->runJavaScript(
                    QStringLiteral("window.scrollTo(%1, %2)").arg(position.x()).arg(position.y()));
        });
    } else {
        view->setProperty(ScrollProperty, view->page()->scrollPosition());
    }

    QUrl url = QUrl::fromLocalFile(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("load"), QString::number(count));
    url.setQuery(query);
    view->load(url);
}
