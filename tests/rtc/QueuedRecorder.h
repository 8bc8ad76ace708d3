#pragma once

#include <QList>
#include <QObject>
#include <QThread>
#include <QVariant>

// Records a signal's arguments on the recorder's own (main) thread. QSignalSpy
// appends on the emitting thread, which races with the test reading it when the
// signal comes from the engine's threads; this goes through the queued
// delivery that real receivers use, so it also proves the types are queueable.
class QueuedRecorder : public QObject
{
public:
    template <typename Sender, typename... Args>
    QueuedRecorder(Sender *sender, void (Sender::*signal)(Args...))
    {
        connect(sender, signal, this, [this](Args... args) {
            offThread |= QThread::currentThread() != thread();
            calls.append(QList<QVariant>{QVariant::fromValue(args)...});
        });
    }

    int count() const { return calls.size(); }
    const QList<QVariant> &at(int i) const { return calls.at(i); }
    const QList<QVariant> &last() const { return calls.last(); }

    QList<QList<QVariant>> calls;
    bool offThread = false;
};
