// voicesrv, the racer's sound module on the I/O processor ("voicesrv_driver", version 1.2): a
// stereo ADPCM stream server (server 0x12345) and a sound-effect and sequence server (server
// 0x12346) over the platform's synthesizer, sequence-player and effect-input modules. The
// protocol is in voicesrv_protocol.h.
//
// The module is loaded by the link's loader from "cdrom0:\ZEPT\MODULES\VOICESRV.IRX;1" once
// RegisterModules has made its entry the code of that file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace voicesrv {

constexpr const char* kModuleName = "voicesrv_driver";
constexpr uint16_t kModuleVersion = 0x0102;
constexpr const char* kModuleFile = "VOICESRV.IRX";

// Makes _SndDrv_Start the host module of VOICESRV.IRX (idempotent).
void RegisterModules();

// The module entry: starts the two server threads. 0 (stay resident) when both were created,
// 1 otherwise (nothing of the module is left running then).
int _SndDrv_Start(int argc, char** argv);

// Disc paths. _ChecngeISO: 1 for a path beginning "cdrom0", 0 for another, -1 (with a message)
// for none. _MakeISOName converts a "cdrom0" path in place to the disc's form (upper case and
// '\' after the prefix, ";1" at the end); `capacity` is the size of the buffer. Returns
// _ChecngeISO's result when it is not 1, -1 when ";1" does not fit, else 1.
int _ChecngeISO(const char* path);
int _MakeISOName(char* path, size_t capacity);

}  // namespace voicesrv
