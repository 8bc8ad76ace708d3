#pragma once

#include "bench/ProcessMemory.h"

#include <QFile>

// The process's peak memory (Linux /proc), for benchmarks that show memory stays flat:
//
//   PeakMemory peak;            // starts a new measurement
//   ... work ...
//   peak.growthMb();            // how far the peak rose above the memory at the start
class PeakMemory
{
public:
    PeakMemory()
    {
        // "5" resets VmHWM (the peak) to the current resident size.
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
        m_baseKb = statusKb("VmHWM:");
    }

    double growthMb() const { return (statusKb("VmHWM:") - m_baseKb) / 1024.0; }

    static qint64 statusKb(const char *field)
    {
        return ProcessMemory::fieldKb(QStringLiteral("/proc/self/status"), field);
    }

private:
    qint64 m_baseKb = 0;
};
