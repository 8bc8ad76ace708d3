#include "app/HttpInterFace.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

HttpInterFace *HttpInterFace::instance()
{
    // Never deleted: windows may still read the store while the process winds down.
    static HttpInterFace *s_instance = nullptr;
    if (!s_instance)
        s_instance = new HttpInterFace;
    return s_instance;
}

HttpInterFace::HttpInterFace() : QObject(nullptr)
{
    manager = new QNetworkAccessManager(this);
}

HttpInterFace::~HttpInterFace() = default;
