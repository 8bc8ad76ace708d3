#pragma once

// Memory that the program has freed, given back to the system. The allocator keeps freed memory
// for later allocations; after a whole window's worth of it (a class ended), the lobby would
// otherwise go on holding it for the rest of the run.
class FreeMemory
{
public:
    static void returnToSystem();
};
