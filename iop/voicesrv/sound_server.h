// Pieces shared by the two sound servers of the I/O processor (voicesrv and tunesrv): their
// threads, the remote-call serving loop, the split of a function number, bounded copies of the
// names that requests carry, the sound processor's master volume, and the kernel's error names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sif/rpc.h"

namespace sndsrv {

// Every server thread: a 2048-byte stack and the C-thread attribute.
constexpr uint32_t kStackSize = 0x800;
constexpr uint32_t kThreadAttr = 0x2000000;
constexpr uint32_t kBlockBytes = 64;  // receive and reply blocks

// Creates and starts a thread; its id, or the kernel's error code (negative).
int StartThread(void (*entry)(void*), int priority, void* arg = nullptr);

// The kernel error code's name ("KE_NO_MEMORY\n" ...), or null for a code without one.
const char* KernelErrorName(int code);

// A remote-call server: its queue, its registration and its 64-byte receive buffer (I/O memory).
struct Server {
  iop::sceSifQueueData queue;
  iop::sceSifServeData serve;
  uint32_t buffer = 0;  // I/O address
};
// Registers `number` on a queue of the calling thread and serves it for ever.
[[noreturn]] void Serve(Server* server, uint32_t number, iop::SifRpcFunc func);

// A function number's parts: group (bits 8-11), command (bits 4-7), channel bits (0-3).
struct Function {
  uint32_t group = 0;
  uint32_t command = 0;
  uint32_t channel = 0;
};
Function Split(int fno);

// A request block as the handlers read it: the bytes received, zero beyond them, never more
// than 64.
struct Block {
  uint8_t bytes[kBlockBytes] = {};
  uint32_t Word(int index) const;
  uint16_t Half(int offset) const;
};
Block Receive(const void* buffer, int size);

// Copies the NUL-terminated name of a field of `field_size` bytes into `out` (of `out_size`
// bytes); false when the field holds no NUL or the name does not fit.
bool CopyName(const uint8_t* field, size_t field_size, char* out, size_t out_size);
// Appends `suffix`; false (out unchanged) when it does not fit.
bool AppendName(char* out, size_t out_size, const char* suffix);

// Prints `message` on the console with `name` in place of its "%s" (if it has one).
void PrintNamed(const char* message, const char* name);

// The master volume of a core: left from bits 16-31, right from bits 0-15.
void SetMasterVolume(int core, uint32_t value);

// The data cache of the I/O processor is written back before a transfer reads what the
// processor wrote. The host's I/O memory has no cache: kept where the console needs it.
inline void FlushDcache() {}

}  // namespace sndsrv
