#pragma once

#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"

#include <QObject>
#include <QString>
#include <QThread>

// The local file host serving a folder from a thread of its own, as a separate server would, so
// that a benchmark may block its own thread (waiting on curl) without stalling the server.
class FileHostThread
{
public:
    explicit FileHostThread(const QString &folder)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, folder] {
                m_server = new HttpServer;
                m_server->listen();
                m_baseUrl = (new FileHost(m_server, folder, QStringLiteral("/files/"), m_server))->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~FileHostThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    FileHostThread(const FileHostThread &) = delete;
    FileHostThread &operator=(const FileHostThread &) = delete;

    // The address of the folder, ending in "/".
    QString baseUrl() const { return m_baseUrl; }

private:
    QThread m_thread;
    QObject m_context;
    HttpServer *m_server = nullptr;
    QString m_baseUrl;
};
