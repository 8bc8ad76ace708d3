/*
 * Serves the camera side of device handling by logging each call and forwarding it to the engine
 * with device kind 0, the cameras. The selection and the running test are kept in the engine, so
 * they outlive this object.
 */
#include "platform/rtc/SimVideoDeviceManager.h"

#include "platform/rtc/SimDeviceCollection.h"
#include "platform/rtc/SimRtcEngine.h"

#include <cstring>

namespace agora {
namespace rtc {

void SimVideoDeviceManager::release()
{
    // Must precede the delete, which ends the life of m_engine's holder.
    m_engine->log(QStringLiteral("IVideoDeviceManager::release()"));
    delete this;
}

IDeviceCollection *SimVideoDeviceManager::enumerateVideoDevices()
{
    m_engine->log(QStringLiteral("IVideoDeviceManager::enumerateVideoDevices()"));
    // A new collection per call, not kept here, so the caller has to let go of it.
    return new SimDeviceCollection(m_engine, m_engine->devices(0));
}

int SimVideoDeviceManager::setDevice(const char *deviceId)
{
    // A null id is passed on as an empty one.
    const QString id = deviceId ? QString::fromUtf8(deviceId) : QString();
    m_engine->log(QStringLiteral("IVideoDeviceManager::setDevice(%1)").arg(id));
    return m_engine->selectDevice(0, id);
}

int SimVideoDeviceManager::getDevice(char *deviceId)
{
    m_engine->log(QStringLiteral("IVideoDeviceManager::getDevice()"));
    if (!deviceId)
        return -ERR_INVALID_ARGUMENT;
    // The caller's buffer must hold MAX_DEVICE_ID_LENGTH bytes; one is kept for the terminating
    // zero that the + 1 below copies.
    const QByteArray id = m_engine->currentDevice(0).toUtf8().left(MAX_DEVICE_ID_LENGTH - 1);
    std::memcpy(deviceId, id.constData(), size_t(id.size()) + 1);
    return 0;
}

int SimVideoDeviceManager::startDeviceTest(view_t hwnd)
{
    m_engine->log(QStringLiteral("IVideoDeviceManager::startDeviceTest(%1)")
                      .arg(hwnd ? QStringLiteral("view") : QStringLiteral("null")));
    return m_engine->startCameraTest(hwnd);
}

int SimVideoDeviceManager::stopDeviceTest()
{
    m_engine->log(QStringLiteral("IVideoDeviceManager::stopDeviceTest()"));
    return m_engine->stopCameraTest();
}

} // namespace rtc
} // namespace agora
