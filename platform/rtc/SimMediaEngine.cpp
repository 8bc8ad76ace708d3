/*
 * Passes the client's render factory on to the simulated engine, which gives it to the video
 * thread. A null factory is passed on too, and registering reports success in either case.
 */
#include "platform/rtc/SimMediaEngine.h"

#include "platform/rtc/SimRtcEngine.h"

namespace agora {
namespace rtc {

void SimMediaEngine::release()
{
    m_engine->log(QStringLiteral("IMediaEngine::release()"));
    delete this;
}

int SimMediaEngine::registerVideoRenderFactory(media::IExternalVideoRenderFactory *factory)
{
    m_engine->log(QStringLiteral("IMediaEngine::registerVideoRenderFactory(%1)")
                      .arg(factory ? QStringLiteral("factory") : QStringLiteral("null")));
    m_engine->setRenderFactory(factory);
    return 0;
}

} // namespace rtc
} // namespace agora
