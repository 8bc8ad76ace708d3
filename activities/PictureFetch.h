#pragma once

#include <QImage>
#include <QString>

class QObject;

// Fetches a picture that a service names by address: http(s) only, within a time limit and a
// size limit. Blocks its caller in a local event loop (main thread). A refused address, a failed
// or slow transfer, an oversized body or data that is no picture give a null image and a log line.
namespace PictureFetch {

constexpr int DefaultTimeoutMs = 10000;
constexpr qint64 DefaultMaxBytes = 8 * 1024 * 1024;

// A destroyed owner ends the wait at once (its picture is no longer wanted).
QImage fetch(const QString &address, int timeoutMs = DefaultTimeoutMs, qint64 maxBytes = DefaultMaxBytes,
             const QObject *owner = nullptr);

} // namespace PictureFetch
