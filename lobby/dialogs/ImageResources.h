#pragma once

// Every picture under resources/Image/ is compiled into the dialogs library as ":/Image/...".
// A static library's resource initialiser is dropped by the linker unless something refers to
// it, so every widget that paints them (and the program's start) calls init() first.
class ImageResources
{
public:
    // Registers the compiled-in pictures once; later calls do nothing.
    static void init();
};
