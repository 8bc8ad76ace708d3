#pragma once

#include <QString>

// How long each step of the client's start took, from main's entry to the lobby page's first load:
// main marks the end of each step, the lobby window the page's load. The summary is logged once,
// so that a slow start can be read from the log:
//
//   "start-up phases (ms): application 21, splash 4, ..., lobby page loaded 460; main entered at <epoch ms>"
//
// Main thread only.
class StartupPhases
{
public:
    // Starts the clock; at main's entry.
    static void begin();
    // Ends the current step under the given name (a literal).
    static void mark(const char *phase);
    // Ends the last step and logs the summary; later calls do nothing.
    static void finish(const char *phase);
    // The marks so far, as logged.
    static QString summary();
};
