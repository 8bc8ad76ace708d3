#pragma once

#include <cstdlib>
#include <cstring>

// Benchmarks run a short mode by default (what CI runs, a few seconds each); the long
// mode, asked for with --long or QUILLORY_BENCH_LONG=1, measures longer and larger.
inline bool benchLongMode(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--long") == 0)
            return true;
    const char *env = std::getenv("QUILLORY_BENCH_LONG");
    return env && *env && std::strcmp(env, "0") != 0;
}

// The exit code of a benchmark that ran but whose figures do not hold: a side did less work than it
// was asked to (painted fewer frames, dropped pictures), so its ratio compares unlike work. The run
// fails; scripts/bench reports it without failing the build, since a loaded machine can cause it.
constexpr int BenchFiguresDoNotHold = 2;
