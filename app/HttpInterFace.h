#pragma once

#include "app/ClassData.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// The process-wide HTTP API client; its ClassData members are the class-data store
// that every window reads and writes directly.
class HttpInterFace : public QObject, public ClassData
{
    Q_OBJECT

public:
    // Created on the first call (on the main thread) and kept until the process ends.
    static HttpInterFace *instance();

    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;

private:
    HttpInterFace();
    ~HttpInterFace() override;
};
