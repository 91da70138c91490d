// The remote sound library: the main CPU's client of the sound library on the I/O processor.
//
// sceSdRemoteInit binds the sound library's remote-call server (started by the SDRDRV module),
// retrying until it is registered. sceSdRemote (mode, function, arguments...) then carries one
// library call and returns its result; every call waits for the I/O processor's reply (the mode
// is kept for the caller's sake). The functions and their arguments (all 32-bit words unless
// named):
//   kSdrInit (flag)                         sceSdInit
//   kSdrSetParam (entry, value)             sceSdSetParam; kSdrGetParam (entry) its value
//   kSdrSetSwitch (entry, value)            kSdrGetSwitch (entry)
//   kSdrSetAddr (entry, value)              kSdrGetAddr (entry)
//   kSdrSetCoreAttr (entry, value)          kSdrGetCoreAttr (entry)
//   kSdrVoiceTrans (channel, mode, I/O address, sound address, size)
//   kSdrVoiceTransStatus (channel, flag)
//   kSdrBlockTrans (channel, mode, I/O address, size, start address)
//   kSdrBlockTransStatus (channel, flag)
//   kSdrSetEffectAttr (core, mode, depth left, depth right, delay, feedback)
//   kSdrCleanEffectWorkArea (core, channel, mode)
//   kSdrUserCommand (const void* block, int size): the block (at most 256 bytes, in main
//     memory) goes to the user command handler that a module installed on the I/O processor
//     (the sound kit's packets, 0x90f0); -1 when none is installed.
// An unknown function gives -1 and a console message; a call before sceSdRemoteInit halts.
#pragma once

#include <cstdint>

constexpr int kSdrInit = 0x8010;
constexpr int kSdrSetParam = 0x8020;
constexpr int kSdrGetParam = 0x8030;
constexpr int kSdrSetSwitch = 0x8040;
constexpr int kSdrGetSwitch = 0x8050;
constexpr int kSdrSetAddr = 0x8060;
constexpr int kSdrGetAddr = 0x8070;
constexpr int kSdrSetCoreAttr = 0x8080;
constexpr int kSdrGetCoreAttr = 0x8090;
constexpr int kSdrVoiceTrans = 0x80a0;
constexpr int kSdrVoiceTransStatus = 0x80b0;
constexpr int kSdrBlockTrans = 0x80c0;
constexpr int kSdrBlockTransStatus = 0x80d0;
constexpr int kSdrSetEffectAttr = 0x80e0;
constexpr int kSdrCleanEffectWorkArea = 0x80f0;
constexpr int kSdrUserCommand = 0x90f0;

// 0 once bound.
int sceSdRemoteInit();
int sceSdRemote(int mode, int function, ...);

namespace sound {

constexpr uint32_t kSdrServer = 0x80000701;
constexpr int kSdrMaxUserBlock = 256;
constexpr int kSdrRequestBytes = 32 + kSdrMaxUserBlock;  // function, 7 argument words, the block

// The I/O processor's side: the server thread's body (SDRDRV's entry starts it) and the user
// command hook.
void StartSdrServer();
using SdrUserCommand = int (*)(const uint32_t* block, int size);
void SetSdrUserCommand(SdrUserCommand handler);
// Serves one request (function and arguments as the client packs them): the result.
int SdrDispatch(const uint32_t* request, int size);

}  // namespace sound
