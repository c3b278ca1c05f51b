#include "previewscheduler.h"

#include <exception>
#include <utility>

#include <QMetaMethod>
#include <QtGlobal>

PreviewScheduler::PreviewScheduler(std::function<void()> render, std::function<bool()> busy, QObject* parent)
    : QObject(parent), render_(std::move(render)), busy_(std::move(busy))
{
    connect(&timer_, &QTimer::timeout, this, &PreviewScheduler::tick);
    timer_.start(IntervalMs);
}

void PreviewScheduler::renderNow()
{
    if (busy_()) {
        state_ = Stale;
        return;
    }
    state_ = Current;
    render_();
}

void PreviewScheduler::tick()
{
    if (state_ != Stale || busy_())
        return;
    // Current before rendering: an edit made while the preview converts marks
    // it stale again for a later tick, and ticks during the conversion idle.
    state_ = Current;
    try {
        render_();
    } catch (const std::exception& error) {
        // An exception must not unwind through the event loop.
        const QString message = QString::fromUtf8(error.what());
        if (isSignalConnected(QMetaMethod::fromSignal(&PreviewScheduler::failed)))
            emit failed(message);
        else
            qWarning("Preview failed: %s", qUtf8Printable(message));
    }
}
