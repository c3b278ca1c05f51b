#include "previewview.h"

#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <QWebEngineView>

void ShowPreviewFile(QWebEngineView* view, const QString& path)
{
    // The count lives on the view, so each view numbers its own loads.
    static constexpr char CountProperty[] = "tessivoPreviewLoads";
    const qulonglong count = view->property(CountProperty).toULongLong() + 1;
    view->setProperty(CountProperty, count);

    QUrl url = QUrl::fromLocalFile(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("load"), QString::number(count));
    url.setQuery(query);
    view->load(url);
}
