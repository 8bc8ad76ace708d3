#pragma once

#include <QString>

// Free space of the volume that holds a path.
class DiskSpace
{
public:
    // The client refuses to start below this many MB; exactly this much is enough.
    static constexpr float MinimumFreeMb = 200.0f;

    // Total free bytes of the volume (not only those available to this user) / 1024 / 1024;
    // 0 when the volume cannot be queried.
    static float diskFreeSpaceMb(const QString &path);

    static bool isEnoughToStart(float freeMb);
};
