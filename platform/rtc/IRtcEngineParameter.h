#pragma once

namespace agora {
namespace rtc {

// Free-form engine parameters written as JSON texts.
class IRtcEngineParameter
{
public:
    virtual void release() = 0;
    // A JSON object of one or more keys.
    virtual int setParameters(const char *parameters) = 0;
    // One key set to a JSON object text.
    virtual int setObject(const char *key, const char *value) = 0;
    virtual int setInt(const char *key, int value) = 0;
    virtual int setBool(const char *key, bool value) = 0;

protected:
    virtual ~IRtcEngineParameter() = default;
};

} // namespace rtc
} // namespace agora
