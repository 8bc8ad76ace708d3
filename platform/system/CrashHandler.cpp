/*
 * Turns a fatal signal into log lines and a dump file, then lets the signal end the process.
 * install runs first, in normal context, and fills the static buffers with paths, day names and
 * the UTC offset; onCrash later only reads them and builds its text in fixed buffers on the stack.
 * The first crashing thread claims s_handlerThread and does all the writing: log lines first, then
 * signal details, backtrace and memory map. The dump's name must keep the form of dumpFileName,
 * since the check at the next start sorts dumps by name.
 */
#include "platform/system/CrashHandler.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QLocale>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Counts the closing zero, so the longest path has 4095 bytes.
constexpr int PathSize = 4096;
// The handler's buffers must fit in here, among them a path text of more than 4 KB and copyFile's
// 4 KB block.
constexpr int AltStackSize = 256 * 1024;
constexpr int Signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

char s_dumpDir[PathSize];
char s_logPath[PathSize];
long long s_logLimit = 0;             // bytes; a larger log file is replaced, 0 never
char s_dayNames[7][64];               // Monday first, in the system's language, as UTF-8
long s_utcOffset = 0;                 // seconds east of UTC at install time
// Never set back to 0: after one crash the process is meant to end.
std::atomic<long> s_handlerThread{0}; // thread id of the crash being written, 0 before
alignas(16) char s_altStack[AltStackSize];

// A fixed buffer filled with async-signal-safe appends.
template <int Capacity> struct TextBuffer
{
    char data[Capacity];
    int size = 0;

    // Text that doesn't fit is cut off silently. The last byte stays free so that onCrash can
    // close its path with a zero; otherwise data is not terminated and size alone tells its
    // length.
    void add(const char *s)
    {
        while (*s && size < int(sizeof(data)) - 1)
            data[size++] = *s++;
    }
    // Digits are produced last first and then copied in reverse. 7 with width 2 stores '7', '0'
    // and comes out as "07". The sign isn't counted in width, which must not exceed the 24 places
    // of digits. Negating as unsigned also works for the smallest long long.
    void addDecimal(long long value, int width = 0)
    {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        unsigned long long v =
            negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (n < width)
            digits[n++] = '0';
        if (negative)
            add("-");
        while (n > 0 && size < int(sizeof(data)) - 1)
            data[size++] = digits[--n];
    }
    void addHex(unsigned long long value)
    {
        char digits[24];
        int n = 0;
        // do-while, so that zero still yields one digit.
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value);
        while (n > 0 && size < int(sizeof(data)) - 1)
            data[size++] = digits[--n];
    }
};

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated; any other error drops the rest, as a crash handler has nobody to report it to.
void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= size_t(written);
    }
}

using Text = TextBuffer<1024>;
// Room for a whole dump directory and the file name after it.
using PathText = TextBuffer<PathSize + 64>;

template <int Capacity> void writeText(int fd, const TextBuffer<Capacity> &text)
{
    writeAll(fd, text.data, size_t(text.size));
}

struct LocalTime
{
    long long year, month, day, hour, minute, second;
    int weekday; // 1 Monday .. 7 Sunday
};

// Civil date from a day count (Howard Hinnant's algorithm): localtime_r may take a lock.
LocalTime localTime(time_t now)
{
    const long long t = static_cast<long long>(now) + s_utcOffset;
    long long days = t / 86400;
    long long secs = t % 86400;
    // Division rounds towards zero, so times before 1970 need a correction: t = -1 gives day 0 and
    // -1 seconds, which becomes day -1 and 86399, or 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    LocalTime lt{};
    lt.hour = secs / 3600;
    lt.minute = secs % 3600 / 60;
    lt.second = secs % 60;
    // Day 0 gives (0 + 7 + 3) % 7 + 1 = 4, Thursday; day -1 gives 3. Adding 7 keeps the remainder
    // from going negative.
    lt.weekday = int(((days % 7) + 7 + 3) % 7) + 1; // 1970-01-01 was a Thursday

    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. Day 0 gives z = 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10: the 1st of
    // January, 369 + 1600 + 1 = 1970.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    lt.day = doy - (153 * mp + 2) / 5 + 1;
    // mp 0 is March, so 10 and 11 are January and February, which belong to the next calendar
    // year.
    lt.month = mp < 10 ? mp + 3 : mp - 9;
    lt.year = yoe + era * 400 + (lt.month <= 2 ? 1 : 0);
    return lt;
}

// One line as the log handler writes it, debug level, no source position, with the log
// handler's size rule: a file already past the limit is replaced by one that starts here.
void appendLogLine(const char *label, unsigned long long value, bool hasValue, const LocalTime &lt)
{
    struct stat info
    {
    };
    // Unlinking is enough, because the open below creates the file anew.
    if (s_logLimit > 0 && ::stat(s_logPath, &info) == 0 && info.st_size > s_logLimit)
        ::unlink(s_logPath);
    const int fd = ::open(s_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // Without a log file the line is dropped, and the crash handling carries on to the dump.
    if (fd < 0)
        return;
    // The line is put together first and handed to write in one piece, so other output is less
    // likely to land in its middle.
    Text line;
    line.add("Debug: File:()Line:(0) ");
    line.add(label);
    // Hexadecimal without a prefix: SIGSEGV, 11 on Linux, is logged as "b", while the dump shows
    // it in decimal.
    if (hasValue)
        line.addHex(value);
    line.add("(");
    line.addDecimal(lt.year, 4);
    line.add("-");
    line.addDecimal(lt.month, 2);
    line.add("-");
    line.addDecimal(lt.day, 2);
    line.add(" ");
    line.addDecimal(lt.hour, 2);
    line.add(":");
    line.addDecimal(lt.minute, 2);
    line.add(":");
    line.addDecimal(lt.second, 2);
    line.add(s_dayNames[lt.weekday - 1]);
    line.add(")\r\n");
    writeText(fd, line);
    ::close(fd);
}

void copyFile(const char *path, int out)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    // A fixed block suits /proc/self/maps, whose size isn't known beforehand; only a read of 0
    // bytes marks its end.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(out, buffer, size_t(n));
    }
    ::close(in);
}

void writeDump(int fd, int signo, const siginfo_t *info)
{
    Text head;
    head.add("Quillory crash dump\nsignal: ");
    head.addDecimal(signo);
    head.add("\ncode: ");
    head.addDecimal(info ? info->si_code : 0);
    head.add("\naddress: 0x");
    head.addHex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
    head.add("\npid: ");
    head.addDecimal(::getpid());
    head.add("\nthread: ");
    head.addDecimal(static_cast<long long>(::syscall(SYS_gettid)));
    head.add("\nbacktrace:\n");
    // Written out before the backtrace, so these lines are kept if walking a damaged stack faults.
    writeText(fd, head);

    void *frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);

    // The map shows where each library was loaded, which is needed to turn raw backtrace addresses
    // into places within a module.
    Text maps;
    maps.add("maps:\n");
    writeText(fd, maps);
    copyFile("/proc/self/maps", fd);
}

void onCrash(int signo, siginfo_t *info, void *)
{
    const long thread = static_cast<long>(::syscall(SYS_gettid));
    // When the exchange fails, expected receives the id of the thread that holds the handler,
    // which tells a nested fault from a crash in another thread.
    long expected = 0;
    if (!s_handlerThread.compare_exchange_strong(expected, thread)) {
        // A fault while writing the dump ends the process at once instead of hanging.
        if (expected == thread) {
            ::signal(signo, SIG_DFL);
            ::raise(signo);
            // signo is blocked while its handler runs, so the raised signal takes effect only on
            // return.
            return;
        }
        // A second thread crashing meanwhile waits: the first one ends the process.
        for (;;)
            ::pause();
    }

    // Read once, so the file name and all log lines carry the same time.
    const LocalTime lt = localTime(::time(nullptr));
    ::mkdir(s_dumpDir, 0755);

    PathText path;
    path.add(s_dumpDir);
    path.add("/");
    // The zero padding makes name order equal time order, which the search for the newest dump
    // relies on.
    path.addDecimal(lt.year, 4);
    path.add("_");
    path.addDecimal(lt.month, 2);
    path.add("_");
    path.addDecimal(lt.day, 2);
    path.add("_");
    path.addDecimal(lt.hour, 2);
    path.add("_");
    path.addDecimal(lt.minute, 2);
    path.add("_");
    path.addDecimal(lt.second, 2);
    path.add(".dmp");
    path.data[path.size] = '\0';

    // Straight to the file, without the log mutex: the crashing thread may hold it.
    const bool hasAddress = signo != SIGABRT;
    appendLogLine("errCode: ", static_cast<unsigned long long>(signo), true, lt);
    appendLogLine("errAddr: ", info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0, true, lt);
    // si_code can be negative. The cast extends the sign, so -6 appears as fffffffffffffffa.
    appendLogLine("errFlag: ", static_cast<unsigned long long>(info ? info->si_code : 0), true, lt);
    appendLogLine("errPara: ", hasAddress ? 1 : 0, true, lt);

    // O_TRUNC lets a later crash within the same second overwrite the earlier dump of that name.
    const int dump = ::open(path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (dump >= 0) {
        writeDump(dump, signo, info);
        ::close(dump);
    } else {
        appendLogLine("hDumpFile == null", 0, false, lt);
    }

    // The default action ends the process with the signal, so a parent sees the crash.
    ::signal(signo, SIG_DFL);
    ::raise(signo);
}

// Leaves target untouched when the encoded path and its closing zero don't fit. The length is
// counted in bytes, not characters.
bool copyPath(char *target, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.size() >= PathSize)
        return false;
    std::memcpy(target, native.constData(), size_t(native.size()));
    target[native.size()] = '\0';
    return true;
}

} // namespace

QString CrashHandler::dumpDirectory(const QString &workingDirectory)
{
    // "/opt/app/bin" gives "/opt/app/dmp". cleanPath works on the text alone, so the directory
    // needn't exist yet.
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(QStringLiteral("../dmp")));
}

QString CrashHandler::dumpFileName(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(".dmp");
}

bool CrashHandler::install(const QString &workingDirectory, const QString &logFile, qint64 logLimit)
{
    s_logLimit = logLimit;
    // Absolute paths keep the handler's targets fixed even if the process changes its directory
    // later. On failure no signal has been touched yet.
    if (!copyPath(s_dumpDir, dumpDirectory(workingDirectory)) ||
        !copyPath(s_logPath, QDir(workingDirectory).absoluteFilePath(logFile))) {
        qWarning() << "crash handler: path too long under" << workingDirectory;
        return false;
    }

    // Same day names as the log handler's "ddd".
    const QLocale locale = QLocale::system();
    for (int day = 1; day <= 7; ++day) {
        // Cut to 63 bytes so the closing zero fits into the 64 of s_dayNames.
        const QByteArray name = locale.dayName(day, QLocale::ShortFormat).toUtf8().left(63);
        std::memcpy(s_dayNames[day - 1], name.constData(), size_t(name.size()));
        s_dayNames[day - 1][name.size()] = '\0';
    }
    const time_t now = ::time(nullptr);
    struct tm local
    {
    };
    ::localtime_r(&now, &local);
    // localtime_r is called here so that localTime can do with plain arithmetic in the handler. An
    // hour east of UTC gives 3600.
    s_utcOffset = local.tm_gmtoff;

    // backtrace loads its unwinder on first use; do that now, not inside the handler.
    void *frames[1];
    ::backtrace(frames, 1);

    stack_t stack{};
    stack.ss_sp = s_altStack;
    stack.ss_size = sizeof(s_altStack);
    stack.ss_flags = 0;
    // The alternate stack belongs to the calling thread alone. Without it install goes on, since
    // other crashes can still be handled on the normal stack.
    if (::sigaltstack(&stack, nullptr) != 0)
        qWarning() << "crash handler: no alternate stack, a stack overflow will not be caught";

    struct sigaction action
    {
    };
    action.sa_sigaction = &onCrash;
    // SA_SIGINFO passes the fault address and code, SA_ONSTACK switches to the stack set above,
    // and SA_RESETHAND restores the default action on entry, so the same signal won't run onCrash
    // twice.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    // The call stands before "&& ok", so one refused signal doesn't keep the remaining ones from
    // being installed. A false result can therefore leave some handlers in place.
    for (int signo : Signals)
        ok = ::sigaction(signo, &action, nullptr) == 0 && ok;
    return ok;
}
