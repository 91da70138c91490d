// tunesrv, a background-music stream server of the I/O processor ("tunesrv_driver", version
// 1.2): 16-bit PCM from WAVE files fed to the block-transfer input of core 0 (channel 0) and/or
// core 1 (channel 1). One remote-call server, number 0x12345 (the number of voicesrv's stream
// server: the two modules are never loaded together).
//
// Function number: command in bits 4-15 (bit 15 belongs to it), channel in bits 0-3. Word 0 of
// the request is the argument; TUNE_CMD_OPEN takes the block as a NUL-terminated path and
// TUNE_CMD_SET_LOOP words 0-2. Only INIT, OPEN, PRELOAD and GET_STATUS set the reply word (and
// any command refused for a channel above 1: -2); every other command leaves it as it was.
//
// Calling order for one channel: SD_INIT once; INIT with a buffer size whose transfer half T
// is a multiple of 1024 (size a multiple of 4096 for stereo, of 3072 for mono); OPEN; SET_MODE
// (0x10 when the open's reply has bit 0 clear, else 0); optionally SET_LOOP; SET_VOL_LATER;
// PRELOAD; START; GET_STATUS to poll (0x1000 clear: stopped, 0x8000: the data ended); STOP;
// CLOSE; QUIT.
#pragma once

#include <cstdint>

namespace tunesrv {

constexpr const char* kModuleName = "tunesrv_driver";
constexpr uint16_t kModuleVersion = 0x0102;
constexpr const char* kModuleFile = "TUNESRV.IRX";
constexpr uint32_t kTuneServer = 0x12345;

constexpr uint32_t TUNE_CMD_INIT = 0x8000;
constexpr uint32_t TUNE_CMD_QUIT = 0x0010;
constexpr uint32_t TUNE_CMD_OPEN = 0x8020;
constexpr uint32_t TUNE_CMD_CLOSE = 0x0030;
constexpr uint32_t TUNE_CMD_PRELOAD = 0x0040;
constexpr uint32_t TUNE_CMD_START = 0x0050;
constexpr uint32_t TUNE_CMD_STOP = 0x0060;
constexpr uint32_t TUNE_CMD_SEEK = 0x0070;
constexpr uint32_t TUNE_CMD_SET_VOL_LATER = 0x0080;
constexpr uint32_t TUNE_CMD_SET_VOL = 0x0090;
constexpr uint32_t TUNE_CMD_SET_MASTER_VOL = 0x00a0;
constexpr uint32_t TUNE_CMD_GET_STATUS = 0x80b0;
constexpr uint32_t TUNE_CMD_SET_MODE = 0x80c0;
constexpr uint32_t TUNE_CMD_SD_INIT = 0x00d0;
constexpr uint32_t TUNE_CMD_SET_LOOP = 0x00e0;
constexpr uint32_t TUNE_CMD_FLAG = 0x00f0;

// Channel status word.
constexpr uint32_t kTuneLoopMask = 0x000f;   // loop mode; bit 2 (4): between loop points
constexpr uint32_t kTuneMono = 0x0010;
constexpr uint32_t kTuneRunning = 0x1000;
constexpr uint32_t kTuneStopAsked = 0x2000;
constexpr uint32_t kTuneEnd = 0x8000;

// Makes the module entry the host module of TUNESRV.IRX (idempotent).
void RegisterModules();
// The module entry: starts the server thread. 0 (resident), 1 when it could not be created.
int _Tune_Start(int argc, char** argv);

}  // namespace tunesrv
