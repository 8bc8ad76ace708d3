#pragma once

#include <QObject>

class QSocketNotifier;

// Turns a stop request from outside (SIGTERM, as `kill` and QProcess::terminate() send it, and
// SIGINT, Ctrl+C) into a signal on the event loop, so that a program ends like after a quit: its
// event loop returns and its objects are destroyed in order, with exit status 0. Without it the
// default action ends the process on the spot. One at a time in a process.
//
//   StopSignals stop;
//   QObject::connect(&stop, &StopSignals::stopRequested, &app, &QCoreApplication::quit);
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    // Gives SIGTERM and SIGINT their default action back.
    ~StopSignals() override;

    // False when the signals could not be caught (they keep their default action).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void stopRequested(int signo);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};
