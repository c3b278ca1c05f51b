// When the live preview renders: edits mark it stale, a timer tick serves a
// stale preview, so a burst of edits costs one rendering.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

class PreviewScheduler : public QObject {
    Q_OBJECT

public:
    static constexpr int IntervalMs = 1000;
    enum State { Stale = 0, Current = 1 };

    // render draws the preview; busy tells whether the converter is running a
    // conversion, during which no preview may start. The timer runs from here
    // on, and the state starts stale, so the first tick renders.
    PreviewScheduler(std::function<void()> render, std::function<bool()> busy, QObject* parent = nullptr);

    State state() const { return state_; }
    void markStale() { state_ = Stale; }
    void markCurrent() { state_ = Current; }

    // Renders at once and leaves the state current. While the converter is busy
    // it only marks the preview stale, and a later tick renders it. Exceptions
    // of render reach the caller.
    void renderNow();

    const QTimer& timer() const { return timer_; }

public slots:
    // The timer's tick: a stale preview becomes current, then renders; one that
    // falls due while the converter is busy stays stale for a later tick.
    void tick();

signals:
    // A rendering started by a tick failed; the state stays current, so it is
    // not tried again until the next edit.
    void failed(const QString& message);

private:
    std::function<void()> render_;
    std::function<bool()> busy_;
    State state_ = Stale;
    QTimer timer_;
};
