// Showing the preview file in the embedded browser.
#pragma once

#include <QString>

class QWebEngineView;

// Loads the file into the view under an address that differs on every call, so
// the view shows the file as it is now, never a page it kept from before; the
// page keeps the scroll position of the one it replaces.
void ShowPreviewFile(QWebEngineView* view, const QString& path);
