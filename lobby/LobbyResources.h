#pragma once

// The pictures under ":/Image/" are compiled into the static lobby library. A static library's
// resource initialiser is dropped by the linker unless something refers to it, so every widget
// that paints them (and the program's start) calls init() first.
class LobbyResources
{
public:
    // Registers the compiled-in pictures once; later calls do nothing.
    static void init();
};
