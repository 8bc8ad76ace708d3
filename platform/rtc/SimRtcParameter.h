#pragma once

#include "platform/rtc/IRtcEngineParameter.h"

namespace agora {
namespace rtc {

class SimRtcEngine;

// The simulated engine's parameter interface: parses each JSON text and hands
// the values to the engine. A new one per queryInterface; release() deletes it.
class SimRtcParameter : public IRtcEngineParameter
{
public:
    explicit SimRtcParameter(SimRtcEngine *engine) : m_engine(engine) {}

    void release() override;
    int setParameters(const char *parameters) override;
    int setObject(const char *key, const char *value) override;
    int setInt(const char *key, int value) override;
    int setBool(const char *key, bool value) override;

private:
    ~SimRtcParameter() override = default;

    SimRtcEngine *m_engine;
};

} // namespace rtc
} // namespace agora
