#pragma once

#include <QVector>
#include <QtGlobal>

#include <functional>

struct GammaOutput;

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
// readRamps and setRamps let a caller keep the ramps in force (the user's calibration, a night
// light) and put them back; restoreRamp itself always loads the plain linear ramp.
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

    // The ramps in force, one per output of the default screen at the output's own size.
    // False (and nothing in ramps) when they cannot be read.
    bool readRamps(QVector<GammaRampTable> *ramps);
    // Loads ramps[i] into output i, fitted to its size; outputs beyond the list get the last one.
    bool setRamps(const QVector<GammaRampTable> &ramps);

    // The warm ramp: red and green i * 258 capped at 65535, blue i * 148.
    static GammaRampTable eyeShieldRamp();
    // The plain ramp: i * 256 on every channel.
    static GammaRampTable linearRamp();
    // A channel stretched or shrunk to the size the display asks for, by linear interpolation.
    static QVector<quint16> resample(const QVector<quint16> &channel, int size);

private:
    struct Entries;
    // Opens the display and hands every output with gamma (the RandR CRTCs, else the screen's
    // VidMode ramp) to visit; true when one was visited, visit said yes and X reported no error.
    bool forEachOutput(const std::function<bool(GammaOutput &output)> &visit);

    Entries *m_entries;
};
