/*
 * Hands out the entries of one copied device list by index, writing names and ids as UTF-8 into
 * the caller's buffers.
 */
#include "platform/rtc/SimDeviceCollection.h"

#include "platform/rtc/RtcTypes.h"
#include "platform/rtc/SimRtcEngine.h"

#include <cstring>

namespace agora {
namespace rtc {

namespace {
// Copies text into a buffer of MAX_DEVICE_ID_LENGTH bytes, cut at a character boundary.
void copyOut(const QString &text, char *buffer)
{
    QByteArray utf8 = text.toUtf8();
    int n = qMin(utf8.size(), int(MAX_DEVICE_ID_LENGTH) - 1);
    // Steps back while the first byte left out continues a character. With 510 ASCII bytes and
    // then a three-byte character, n goes from 511 to 510 and the whole character is dropped.
    while (n > 0 && n < utf8.size() && (uchar(utf8.at(n)) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), size_t(n));
    buffer[n] = '\0';
}
} // namespace

void SimDeviceCollection::release()
{
    m_engine->log(QStringLiteral("IDeviceCollection::release()"));
    delete this;
}

int SimDeviceCollection::getCount()
{
    return m_devices.size();
}

// Both buffers are written on success and neither on failure.
int SimDeviceCollection::getDevice(int index, char *deviceName, char *deviceId)
{
    if (index < 0 || index >= m_devices.size() || !deviceName || !deviceId)
        return -ERR_INVALID_ARGUMENT;
    const SimDevice &device = m_devices.at(index);
    if (!device.readable)
        return -ERR_FAILED;
    copyOut(device.name, deviceName);
    copyOut(device.id, deviceId);
    return 0;
}

} // namespace rtc
} // namespace agora
