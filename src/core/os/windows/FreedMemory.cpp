/*
 * Compacts the process heap so large free blocks can be decommitted.
 */
#include "os/FreedMemory.h"

#include <windows.h>

namespace korvan::os {

void returnFreedMemory() {
    HeapCompact(GetProcessHeap(), 0);
}

} // namespace korvan::os
