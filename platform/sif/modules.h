// The I/O processor's heap, module loading and reset, as the main CPU reaches them through the
// link.
//
// A module is loaded by its disc path ("cdrom0:\MODULES\SIO2MAN.IRX;1"): the file must exist on
// the disc, and its code is the host module registered under the file's name (matched without
// case or version). The module's entry runs on a new I/O processor thread with its arguments;
// the load returns when the entry has returned. Modules stay until the I/O processor is reset.
//
// A reset with a replacement image ("cdrom0:\MODULES\IOPRP280.IMG;1") needs the image on the
// disc; it ends every thread and module of the I/O processor at once, clears its memory, and
// the processor is back (sceSifSyncIop reports done) after kRebootTime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/hardware.h"

// ---- I/O heap --------------------------------------------------------------------------------

// 0.
int sceSifInitIopHeap();
// An I/O memory block of `size` bytes: its address, or 0 when it does not fit.
uint32_t sceSifAllocIopHeap(uint32_t size);
// 0, or -1 for an address that is not a block.
int sceSifFreeIopHeap(uint32_t addr);
// Reads a whole disc file into I/O memory at `addr` (taking the drive's time): 0, or negative
// when the file is missing (-2), unreadable (-5), or larger than the block at `addr` (-22).
int sceSifLoadIopHeap(const char* path, uint32_t addr);

// The I/O processor's free memory in bytes, in all and as the largest block.
uint32_t sceSifQueryTotalFreeMemSize();
uint32_t sceSifQueryMaxFreeMemSize();

// ---- Modules -------------------------------------------------------------------------------

constexpr int kLoadNoFile = -203;    // the file is not on the disc
constexpr int kLoadNoModule = -204;  // no host module of that name
constexpr int kLoadBadArgs = -205;

// Loads and starts a module; `args` holds `arglen` bytes of NUL-separated arguments (argv[0] is
// the path). Returns the module id (1 or more) or a negative error.
int sceSifLoadModule(const char* path, int arglen, const char* args);
// Resets the loader's client state after an I/O processor reset: 0.
int sceSifLoadFileReset();

// ---- Reset ---------------------------------------------------------------------------------

// 1 when the reset with that image has begun, 0 when the image is not on the disc.
int sceSifRebootIop(const char* image_path);
// 1 once the I/O processor runs again after a reset (or when none is in progress), else 0
// (after letting time pass: a poll loop advances by itself).
int sceSifSyncIop();

namespace sif {

constexpr platform::Ticks kRebootTime = 50'000 * platform::kTicksPerMicrosecond;  // 50 ms

// The entry of a host module: runs on an I/O processor thread with the load's arguments and
// returns 0 to stay resident, 1 to end, 2 to stay removable.
using ModuleEntry = int (*)(int argc, char** argv);

// Registers (or replaces) the host module for a module file name ("SIO2MAN.IRX"; case and a
// version suffix do not matter). Do-nothing stand-ins are registered from the start for the
// platform's modules that have no behaviour here (SIO2MAN, SIO2D, PADMAN, USBD, CDVDSTM, lgdev);
// any other module file loads only once its host module is registered, and fails with
// kLoadNoModule (a message in the log names it) before.
//
// Registration is the program's choice: each library of modules offers one RegisterModules()
// (card::, sound::, voicesrv::, tunesrv::) that registers all of its modules, and the program's
// start-up code calls those it ships before it loads them. No library registers modules by
// itself; a test that loads modules calls the same routines in its fixture.
void RegisterModule(const std::string& file_name, ModuleEntry entry);
// The file names of the modules loaded since the last reset, in load order.
std::vector<std::string> LoadedModules();
// Resets of the I/O processor since the run began.
int RebootCount();

}  // namespace sif
