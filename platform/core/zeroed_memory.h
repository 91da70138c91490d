// Host memory for the console's memories (main RAM and scratchpad, I/O processor RAM, sound RAM)
// that reads as zero from the start and after every clearing, at a cost that follows the pages
// used rather than the size: the pages come from the host kernel, untouched pages cost nothing,
// and clearing hands the used pages back so that they come back zero when next touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// `bytes` of zeroed memory, page aligned, for the life of the process (or until UnmapZeroed). Halts when the host has
// no room.
uint8_t* MapZeroed(size_t bytes, const char* what);
// Makes `bytes` of memory from MapZeroed (from its start) read as zero again.
void ClearZeroed(uint8_t* base, size_t bytes);
// Gives memory from MapZeroed back to the host, for memories owned by an object rather than the
// process.
void UnmapZeroed(uint8_t* base, size_t bytes);

}  // namespace platform
