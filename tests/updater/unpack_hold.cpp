// Loaded into the updater (LD_PRELOAD) by a test that runs the real program: the first file that
// the unpack creates waits until the test lets it go, so that the test acts while a run is
// half-way through its unpack, at the same point every time. The test names in the environment:
//   QUILLORY_HOLD_AFTER    a file name whose opening for reading arms the hold (the package)
//   QUILLORY_HOLD_IN       a text in the path of the file held at (the stage's name)
//   QUILLORY_HOLD_REACHED  a named pipe that gets one byte when the hold is reached
//   QUILLORY_HOLD_RELEASE  a named pipe read until the test writes a byte to it
//   QUILLORY_HOLD_AT_FLUSH when set, the hold is instead at the flush of the file system that
//                          comes after the unpack and its checks, right before the exchange
//   QUILLORY_HOLD_AT_REMOVE when set, the hold is instead right after the first file removed
//                          whose path holds QUILLORY_HOLD_IN (a clean-up caught half-way)
//   QUILLORY_HOLD_AT_OLD_TREE when set, the hold is instead right after the first such file
//                          removed once two folders were exchanged: the old installation going,
//                          after the new client started
//   QUILLORY_HOLD_AT_EXCHANGE when set, the hold is instead right after two folders were
//                          exchanged: the old installation lies under the stage's name, no client
//                          has started yet
// Without them, or once the hold has passed, every call goes straight to the C library.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<bool> g_done{false};
std::atomic<bool> g_exchanged{false};

using OpenFunction = int (*)(const char *, int, ...);
using OpenAtFunction = int (*)(int, const char *, int, ...);

template <typename Function> Function next(const char *symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

bool atFlush()
{
    return std::getenv("QUILLORY_HOLD_AT_FLUSH") != nullptr;
}

bool atRemove()
{
    return std::getenv("QUILLORY_HOLD_AT_REMOVE") != nullptr;
}

bool atOldTree()
{
    return std::getenv("QUILLORY_HOLD_AT_OLD_TREE") != nullptr;
}

bool atExchange()
{
    return std::getenv("QUILLORY_HOLD_AT_EXCHANGE") != nullptr;
}

// Tells the test that the hold is reached and waits until it lets go.
void hold()
{
    const char *reached = std::getenv("QUILLORY_HOLD_REACHED");
    const char *release = std::getenv("QUILLORY_HOLD_RELEASE");
    if (!reached || !release)
        return;
    const auto open = next<OpenFunction>("open");
    const int tell = open(reached, O_WRONLY | O_CLOEXEC);
    if (tell >= 0) {
        (void)::write(tell, "r", 1);
        ::close(tell);
    }
    const int wait = open(release, O_RDONLY | O_CLOEXEC);
    if (wait >= 0) {
        char go = 0;
        (void)::read(wait, &go, 1);
        ::close(wait);
    }
}

void holdIfDue(const char *path, int flags)
{
    if (g_done.load() || !path)
        return;
    const char *after = std::getenv("QUILLORY_HOLD_AFTER");
    const char *in = std::getenv("QUILLORY_HOLD_IN");
    if (!after || !in)
        return;
    if (!g_armed.load()) {
        if ((flags & O_ACCMODE) == O_RDONLY && std::strstr(path, after))
            g_armed.store(true);
        return;
    }
    if (atFlush() || atRemove() || atOldTree() || atExchange() || !(flags & O_CREAT) ||
        !std::strstr(path, in) || g_done.exchange(true))
        return;
    hold();
}

} // namespace

// The mode argument that comes with O_CREAT and O_TMPFILE.
#define QUILLORY_MODE_ARGUMENT(flags, mode)                                                                  \
    mode_t mode = 0;                                                                                         \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                             \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        mode = mode_t(va_arg(args, int));                                                                    \
        va_end(args);                                                                                        \
    }

extern "C" {

int open(const char *path, int flags, ...)
{
    QUILLORY_MODE_ARGUMENT(flags, mode);
    return holdIfDue(path, flags), next<OpenFunction>("open")(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    QUILLORY_MODE_ARGUMENT(flags, mode);
    return holdIfDue(path, flags), next<OpenFunction>("open64")(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...)
{
    QUILLORY_MODE_ARGUMENT(flags, mode);
    return holdIfDue(path, flags), next<OpenAtFunction>("openat")(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...)
{
    QUILLORY_MODE_ARGUMENT(flags, mode);
    return holdIfDue(path, flags), next<OpenAtFunction>("openat64")(dir, path, flags, mode);
}

int syncfs(int fd)
{
    if (atFlush() && g_armed.load() && !g_done.exchange(true))
        hold();
    return next<int (*)(int)>("syncfs")(fd);
}

int unlink(const char *path)
{
    const int result = next<int (*)(const char *)>("unlink")(path);
    const char *in = std::getenv("QUILLORY_HOLD_IN");
    const bool due = atRemove() || (atOldTree() && g_exchanged.load());
    if (due && in && std::strstr(path, in) && !g_done.exchange(true))
        hold();
    return result;
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    const int result = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(
        fromDir, from, toDir, to, flags);
    if (result == 0 && (flags & RENAME_EXCHANGE)) {
        g_exchanged.store(true);
        if (atExchange() && g_armed.load() && !g_done.exchange(true))
            hold();
    }
    return result;
}

} // extern "C"
