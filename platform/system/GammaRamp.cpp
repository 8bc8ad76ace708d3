/*
 * Reads and sets the gamma ramps of the default X screen, with libX11, libXrandr and libXxf86vm
 * opened at run time. The public calls go through forEachOutput, which loads the libraries on
 * first use, opens a display connection for that one call and hands each usable output to a
 * callback. RandR comes first, with one ramp per CRTC; VidMode, with one ramp for the screen,
 * serves only when RandR offered no usable output. Ramps are resampled to the size each output
 * reports. X errors are gathered in a global flag during the call and turn its result into false.
 */
#include "platform/system/GammaRamp.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>

// Only the types come from the X headers; every function is looked up at run time.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

using OpenDisplayFn = Display *(*)(const char *);
using CloseDisplayFn = int (*)(Display *);
using DefaultScreenFn = int (*)(Display *);
using RootWindowFn = Window (*)(Display *, int);
using SyncFn = int (*)(Display *, Bool);
using ErrorHandlerFn = int (*)(Display *, XErrorEvent *);
using SetErrorHandlerFn = ErrorHandlerFn (*)(ErrorHandlerFn);

using RRQueryExtensionFn = Bool (*)(Display *, int *, int *);
using RRGetResourcesFn = XRRScreenResources *(*)(Display *, Window);
using RRFreeResourcesFn = void (*)(XRRScreenResources *);
using RRGammaSizeFn = int (*)(Display *, RRCrtc);
using RRGetGammaFn = XRRCrtcGamma *(*)(Display *, RRCrtc);
using RRAllocGammaFn = XRRCrtcGamma *(*)(int);
using RRSetGammaFn = void (*)(Display *, RRCrtc, XRRCrtcGamma *);
using RRFreeGammaFn = void (*)(XRRCrtcGamma *);

using VmQueryExtensionFn = Bool (*)(Display *, int *, int *);
using VmGammaSizeFn = Bool (*)(Display *, int, int *);
using VmSetGammaFn = Bool (*)(Display *, int, int, unsigned short *, unsigned short *, unsigned short *);
using VmGetGammaFn = Bool (*)(Display *, int, int, unsigned short *, unsigned short *, unsigned short *);

// Errors from our own requests (an output that went away, a driver without gamma) must not take
// the program down through Xlib's default handler; they only make the call report false.
bool g_xError = false;
// Xlib passes no user data to an error handler, hence the global flag. Returning normally lets the
// program go on, and the return value is ignored.
int recordXError(Display *, XErrorEvent *)
{
    g_xError = true;
    return 0;
}

// A missing library and a missing symbol both give null, so load() can resolve everything without
// checks and leave the verdict to the has...() methods.
template <typename Fn> Fn resolve(void *library, const char *name)
{
    return library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
}

// Tries the versioned name first, then the plain one, which many systems install only with the
// development packages. Null when neither opens.
void *openLibrary(const char *soname, const char *fallback)
{
    void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        library = dlopen(fallback, RTLD_NOW | RTLD_LOCAL);
    return library;
}

} // namespace

// One output with its own gamma ramp: a RandR CRTC, or (crtc 0) the screen's VidMode ramp.
struct GammaOutput
{
    // Place among the outputs visited in this call, not the CRTC's place in the RandR list;
    // setRamps picks the table by it.
    int index;
    int size;
    // Valid only during the visit: forEachOutput closes the connection before it returns.
    Display *display;
    RRCrtc crtc;
    int screen;
};

// Library handles and the functions found in them. Each group of functions counts only when
// complete, so code that has passed a has...() check may call any pointer of that group.
struct GammaRamp::Entries
{
    void *x11 = nullptr;
    void *xrandr = nullptr;
    void *xf86vm = nullptr;

    OpenDisplayFn openDisplay = nullptr;
    CloseDisplayFn closeDisplay = nullptr;
    DefaultScreenFn defaultScreen = nullptr;
    RootWindowFn rootWindow = nullptr;
    SyncFn sync = nullptr;
    SetErrorHandlerFn setErrorHandler = nullptr;

    RRQueryExtensionFn rrQuery = nullptr;
    RRGetResourcesFn rrGetResources = nullptr;
    RRFreeResourcesFn rrFreeResources = nullptr;
    RRGammaSizeFn rrGammaSize = nullptr;
    RRGetGammaFn rrGetGamma = nullptr;
    RRAllocGammaFn rrAllocGamma = nullptr;
    RRSetGammaFn rrSetGamma = nullptr;
    RRFreeGammaFn rrFreeGamma = nullptr;

    VmQueryExtensionFn vmQuery = nullptr;
    VmGammaSizeFn vmGammaSize = nullptr;
    VmSetGammaFn vmSetGamma = nullptr;
    VmGetGammaFn vmGetGamma = nullptr;

    bool hasX11() const
    {
        return openDisplay && closeDisplay && defaultScreen && rootWindow && sync && setErrorHandler;
    }
    bool hasRandr() const
    {
        return rrQuery && rrGetResources && rrFreeResources && rrGammaSize && rrGetGamma && rrAllocGamma &&
               rrSetGamma && rrFreeGamma;
    }
    bool hasVidMode() const { return vmQuery && vmGammaSize && vmSetGamma && vmGetGamma; }
};

GammaRamp::GammaRamp() : m_entries(new Entries) {}

GammaRamp::~GammaRamp()
{
    unload();
    delete m_entries;
}

// Succeeds with complete X11 functions plus at least one complete extension. Otherwise everything
// is unloaded again, so a non-null x11 handle, which isLoaded() tests, means a usable set.
bool GammaRamp::load()
{
    // Drops the handles of an earlier load, which would otherwise be overwritten without a
    // dlclose.
    unload();
    Entries &e = *m_entries;
    e.x11 = openLibrary("libX11.so.6", "libX11.so");
    e.openDisplay = resolve<OpenDisplayFn>(e.x11, "XOpenDisplay");
    e.closeDisplay = resolve<CloseDisplayFn>(e.x11, "XCloseDisplay");
    e.defaultScreen = resolve<DefaultScreenFn>(e.x11, "XDefaultScreen");
    e.rootWindow = resolve<RootWindowFn>(e.x11, "XRootWindow");
    e.sync = resolve<SyncFn>(e.x11, "XSync");
    e.setErrorHandler = resolve<SetErrorHandlerFn>(e.x11, "XSetErrorHandler");

    if (e.hasX11()) {
        e.xrandr = openLibrary("libXrandr.so.2", "libXrandr.so");
        e.rrQuery = resolve<RRQueryExtensionFn>(e.xrandr, "XRRQueryExtension");
        e.rrGetResources = resolve<RRGetResourcesFn>(e.xrandr, "XRRGetScreenResourcesCurrent");
        e.rrFreeResources = resolve<RRFreeResourcesFn>(e.xrandr, "XRRFreeScreenResources");
        e.rrGammaSize = resolve<RRGammaSizeFn>(e.xrandr, "XRRGetCrtcGammaSize");
        e.rrGetGamma = resolve<RRGetGammaFn>(e.xrandr, "XRRGetCrtcGamma");
        e.rrAllocGamma = resolve<RRAllocGammaFn>(e.xrandr, "XRRAllocGamma");
        e.rrSetGamma = resolve<RRSetGammaFn>(e.xrandr, "XRRSetCrtcGamma");
        e.rrFreeGamma = resolve<RRFreeGammaFn>(e.xrandr, "XRRFreeGamma");

        e.xf86vm = openLibrary("libXxf86vm.so.1", "libXxf86vm.so");
        e.vmQuery = resolve<VmQueryExtensionFn>(e.xf86vm, "XF86VidModeQueryExtension");
        e.vmGammaSize = resolve<VmGammaSizeFn>(e.xf86vm, "XF86VidModeGetGammaRampSize");
        e.vmSetGamma = resolve<VmSetGammaFn>(e.xf86vm, "XF86VidModeSetGammaRamp");
        e.vmGetGamma = resolve<VmGetGammaFn>(e.xf86vm, "XF86VidModeGetGammaRamp");
    }

    if (e.hasX11() && (e.hasRandr() || e.hasVidMode()))
        return true;
    unload();
    return false;
}

void GammaRamp::unload()
{
    Entries &e = *m_entries;
    // The extension libraries go before libX11, which they depend on.
    for (void *library : {e.xf86vm, e.xrandr, e.x11}) {
        if (library)
            dlclose(library);
    }
    // Clears the function pointers along with the handles, since they point into libraries that
    // are now closed.
    e = Entries();
}

bool GammaRamp::isLoaded() const
{
    return m_entries->x11 != nullptr;
}

bool GammaRamp::setEyeShieldRamp(quintptr window)
{
    // The window serves only as a condition here: 0 is refused, and any other value leads to the
    // same ramp on every output.
    if (!window)
        return false;
    return setRamps({eyeShieldRamp()});
}

bool GammaRamp::restoreRamp(quintptr window)
{
    Q_UNUSED(window); // 0 or not, the ramp goes to the default screen of our display.
    return setRamps({linearRamp()});
}

// Gives one table per output in visiting order, the order in which setRamps takes them, so a list
// read earlier can be put back while the outputs stay the same. The caller's list is replaced only
// when every output could be read.
bool GammaRamp::readRamps(QVector<GammaRampTable> *ramps)
{
    QVector<GammaRampTable> read;
    const Entries &e = *m_entries;
    const bool ok = forEachOutput([&](GammaOutput &output) {
        GammaRampTable table;
        table.red.resize(output.size);
        table.green.resize(output.size);
        table.blue.resize(output.size);
        if (output.crtc) {
            XRRCrtcGamma *gamma = e.rrGetGamma(output.display, output.crtc);
            // The size must match before copying: the tables were sized from output.size, and the
            // copies below read that many entries from each channel.
            if (!gamma || gamma->size != output.size) {
                if (gamma)
                    e.rrFreeGamma(gamma);
                return false;
            }
            std::copy(gamma->red, gamma->red + output.size, table.red.begin());
            std::copy(gamma->green, gamma->green + output.size, table.green.begin());
            std::copy(gamma->blue, gamma->blue + output.size, table.blue.begin());
            e.rrFreeGamma(gamma);
        } else if (!e.vmGetGamma(output.display, output.screen, output.size, table.red.data(),
                                 table.green.data(), table.blue.data())) {
            return false;
        }
        read.append(table);
        return true;
    });
    if (!ok)
        return false;
    if (ramps)
        *ramps = read;
    return true;
}

// Table n goes to output n, and outputs beyond the list reuse the last table: with two tables, the
// output with index 3 gets min(3, 1) = 1, the second. A single table therefore covers all outputs.
// Outputs set before a failure keep their new ramp.
bool GammaRamp::setRamps(const QVector<GammaRampTable> &ramps)
{
    if (ramps.isEmpty())
        return false;
    const Entries &e = *m_entries;
    return forEachOutput([&](GammaOutput &output) {
        const GammaRampTable &ramp = ramps.at(std::min(output.index, ramps.size() - 1));
        QVector<quint16> red = resample(ramp.red, output.size);
        QVector<quint16> green = resample(ramp.green, output.size);
        QVector<quint16> blue = resample(ramp.blue, output.size);
        // An empty channel comes back empty from resample and is refused here, before anything is
        // sent to this output.
        if (red.size() != output.size || green.size() != output.size || blue.size() != output.size)
            return false;
        // A zero crtc marks the VidMode output, which takes the three arrays directly.
        if (!output.crtc)
            return bool(e.vmSetGamma(output.display, output.screen, output.size, red.data(), green.data(),
                                     blue.data()));
        XRRCrtcGamma *gamma = e.rrAllocGamma(output.size);
        if (!gamma)
            return false;
        std::copy(red.cbegin(), red.cend(), gamma->red);
        std::copy(green.cbegin(), green.cend(), gamma->green);
        std::copy(blue.cbegin(), blue.cend(), gamma->blue);
        e.rrSetGamma(output.display, output.crtc, gamma);
        // The request already holds its own copy of the values, so the structure can be freed at
        // once.
        e.rrFreeGamma(gamma);
        return true;
    });
}

// Calls visit for each output until one returns false. The result is true only when at least one
// output was visited, no visit failed and the display reported no error.
bool GammaRamp::forEachOutput(const std::function<bool(GammaOutput &output)> &visit)
{
    if (!isLoaded() && !load())
        return false;
    Entries &e = *m_entries;
    Display *display = e.openDisplay(nullptr);
    if (!display)
        return false;

    // A flag left set by an earlier call would make this one fail.
    g_xError = false;
    // The handler applies to the whole process, so the previous one is kept and put back below.
    const ErrorHandlerFn previous = e.setErrorHandler(recordXError);
    const int screen = e.defaultScreen(display);
    int visited = 0;
    bool ok = true;
    int eventBase = 0;
    int errorBase = 0;

    if (e.hasRandr() && e.rrQuery(display, &eventBase, &errorBase)) {
        if (XRRScreenResources *resources = e.rrGetResources(display, e.rootWindow(display, screen))) {
            for (int i = 0; i < resources->ncrtc && ok; ++i) {
                const RRCrtc crtc = resources->crtcs[i];
                const int size = e.rrGammaSize(display, crtc);
                // A CRTC without a real ramp is skipped and takes no index, so the indexes of
                // visited outputs have no gaps.
                if (size <= 1)
                    continue;
                GammaOutput output{visited, size, display, crtc, screen};
                ok = visit(output);
                // Counted even when the visit failed, so a RandR failure ends the call and does
                // not fall through to VidMode.
                ++visited;
            }
            e.rrFreeResources(resources);
        }
    }

    if (visited == 0 && e.hasVidMode() && e.vmQuery(display, &eventBase, &errorBase)) {
        int size = 0;
        if (e.vmGammaSize(display, screen, &size) && size > 1) {
            GammaOutput output{0, size, display, 0, screen};
            ok = visit(output);
            ++visited;
        }
    }

    // Xlib buffers requests, and setting a CRTC's gamma returns nothing, so a refusal shows up
    // only once the server has answered. The sync must come before the old handler returns and
    // before the flag is read.
    e.sync(display, False);
    e.setErrorHandler(previous);
    if (g_xError) {
        qWarning() << "GammaRamp: the display refused a gamma request";
        ok = false;
    }
    e.closeDisplay(display);
    return ok && visited > 0;
}

// Dims blue against red and green, which gives a warmer picture. At i = 255 red and green are 255
// * 258 = 65790, capped to 65535, while blue is 255 * 148 = 37740.
GammaRampTable GammaRamp::eyeShieldRamp()
{
    GammaRampTable ramp;
    ramp.red.resize(kRampSize);
    ramp.green.resize(kRampSize);
    ramp.blue.resize(kRampSize);
    for (int i = 0; i < kRampSize; ++i) {
        // The cap comes before the cast: 65790 cast straight to 16 bits would wrap to 254 and turn
        // the brightest entry nearly black.
        const quint16 warm = quint16(std::min(i * 258, 65535));
        ramp.red[i] = warm;
        ramp.green[i] = warm;
        ramp.blue[i] = quint16(i * 148);
    }
    return ramp;
}

// The plain ramp that restoreRamp sets: entry 128 gives 32768 and entry 255 gives 65280. It is a
// fixed table, not what the display had before.
GammaRampTable GammaRamp::linearRamp()
{
    GammaRampTable ramp;
    ramp.red.resize(kRampSize);
    ramp.green.resize(kRampSize);
    ramp.blue.resize(kRampSize);
    for (int i = 0; i < kRampSize; ++i) {
        const quint16 value = quint16(i * 256);
        ramp.red[i] = value;
        ramp.green[i] = value;
        ramp.blue[i] = value;
    }
    return ramp;
}

// Stretches or shrinks a channel by linear interpolation. From {0, 100, 200} to five entries, i =
// 1 lies at 1 * 2 / 4 = 0.5 and gives 50. An empty channel or a size below 1 gives an empty
// result.
QVector<quint16> GammaRamp::resample(const QVector<quint16> &channel, int size)
{
    QVector<quint16> result;
    if (size <= 0 || channel.isEmpty())
        return result;
    if (size == channel.size())
        return channel;
    result.resize(size);
    const int last = channel.size() - 1;
    for (int i = 0; i < size; ++i) {
        // A target of one entry would divide by zero below, and a source of one entry has nothing
        // to interpolate.
        if (size == 1 || last == 0) {
            result[i] = channel[0];
            continue;
        }
        // Position of entry i on the source ramp; the two ends map onto each other exactly.
        const double position = double(i) * last / (size - 1);
        const int low = int(position);
        // At the last entry low is already last, so high is held there and does not read past the
        // end.
        const int high = std::min(low + 1, last);
        const double fraction = position - low;
        // The 16-bit values are promoted to int, so the difference may be negative and falling
        // ramps work too.
        const double value = channel[low] + (channel[high] - channel[low]) * fraction;
        result[i] = quint16(std::lround(std::min(65535.0, std::max(0.0, value))));
    }
    return result;
}
