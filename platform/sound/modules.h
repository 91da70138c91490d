// The sound modules of the I/O processor as host modules of the link's loader: LIBSD, SDRDRV
// (starts the remote sound library's server), MODHSYN, MODMIDI, MODSEIN, MODSESQ, STRADPCM,
// SKSOUND (installs the sound kit's packets as the remote user command), SKSADPCM (starts the
// stream server 0x80000780), SKHSYNTH and SKSESQ. Each entry resets the stand-in state it owns
// and stays resident.
#pragma once

namespace sound {

// Registers them with the loader; idempotent. The program calls it at start-up, before it loads
// them (see sif::RegisterModule): until then their loads fail with kLoadNoModule.
void RegisterModules();

// The stream server of the sound kit: its thread's body (SKSADPCM's entry starts it).
void StartStreamServer();

}  // namespace sound
