#include "previewscheduler.h"

#include <exception>
#include <utility>

#include <QMetaMethod>
#include <QtGlobal>

PreviewScheduler::PreviewScheduler(std::function<void()> render, std::function<bool()> busy, QObject* parent)
    : QObject(parent), m_render(std::move(render)), m_busy(std::move(busy))
{
    connect(&m_timer, &QTimer::timeout, this, &PreviewScheduler::tick);
    m_timer.start(IntervalMs);
}

void PreviewScheduler::renderNow()
{
    if (m_busy()) {
        m_state = Stale;
        return;
    }
    m_state = Current;
    m_render();
}

void PreviewScheduler::tick()
{
    if (m_state != Stale || m_busy())
        return;
    // Current before rendering: an edit made while the preview converts marks
    // it stale again for a later tick, and ticks during the conversion idle.
    m_state = Current;
    try {
        m_render();
    } catch (const std::exception& error) {
        // An exception must not unwind through the event loop.
        const QString message = QString::fromUtf8(error.what());
        if (isSignalConnected(QMetaMethod::fromSignal(&PreviewScheduler::failed)))
            emit failed(message);
        else
            qWarning("Preview failed: %s", qUtf8Printable(message));
    }
}
