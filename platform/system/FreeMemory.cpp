/*
 * Hands unused heap memory back through glibc's malloc_trim.
 */
#include "platform/system/FreeMemory.h"

#include <malloc.h>

void FreeMemory::returnToSystem()
{
    malloc_trim(0);
}
