#pragma once

#include <QObject>
#include <QString>

// The object that a classroom page view publishes to its pages as "bridge": a page hands the
// client a text by calling bridge.Send(text).
class Webkit : public QObject
{
    Q_OBJECT

public:
    explicit Webkit(QObject *parent = nullptr);

signals:
    void sigSendData(const QString &data);

public slots:
    void Send(const QString &data);
};
