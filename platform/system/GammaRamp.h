#pragma once

#include <QVector>
#include <QtGlobal>

// One gamma ramp: the display's lookup table per colour channel, 16-bit entries.
struct GammaRampTable
{
    QVector<quint16> red;
    QVector<quint16> green;
    QVector<quint16> blue;
};

// Loads a gamma ramp into the X display. The X libraries are looked up at run time (libX11 with
// libXrandr for per-CRTC gamma, or libXxf86vm as the older route), so the client runs where they
// are missing; the setters then return false and nothing changes on the screen.
// "Off" always means the plain linear ramp, never the ramp that was in force before the tint.
class GammaRamp
{
public:
    static const int kRampSize = 256;

    GammaRamp();
    ~GammaRamp();
    GammaRamp(const GammaRamp &) = delete;
    GammaRamp &operator=(const GammaRamp &) = delete;

    // Drops what is loaded, then loads the libraries again; true when libX11 and at least one
    // gamma route were found.
    bool load();
    void unload();
    bool isLoaded() const;

    // window is the native handle of the caller's window (its screen gets the tint); 0 sets nothing.
    bool setEyeShieldRamp(quintptr window);
    // window 0 uses the default screen.
    bool restoreRamp(quintptr window = 0);

    // The warm ramp: red and green i * 258 capped at 65535, blue i * 148.
    static GammaRampTable eyeShieldRamp();
    // The plain ramp: i * 256 on every channel.
    static GammaRampTable linearRamp();
    // A channel stretched or shrunk to the size the display asks for, by linear interpolation.
    static QVector<quint16> resample(const QVector<quint16> &channel, int size);

private:
    bool setRamp(const GammaRampTable &ramp);

    struct Entries;
    Entries *m_entries;
};
