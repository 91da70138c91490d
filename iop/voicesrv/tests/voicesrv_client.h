// The two servers of voicesrv as a test reaches them from the main CPU, and IVB fixtures whose
// blocks carry their own position, so that what a voice plays can be traced to the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "iop/voicesrv/protocol/voicesrv_protocol.h"
#include "iop/voicesrv/tests/server_fixture.h"
#include "platform/spu/spu.h"
#include "tools/music/music_writer.h"

namespace vstest {

inline sceSifClientData g_vag;
inline sceSifClientData g_sesq;

// Loads the sound modules and voicesrv as the racer does, and binds both servers.
inline void Boot() {
  g_vag = sceSifClientData{};
  g_sesq = sceSifClientData{};
  for (const char* m : {"LIBSD.IRX", "MODSEIN.IRX", "MODMIDI.IRX", "MODHSYN.IRX", "VOICESRV.IRX"}) srvtest::LoadModule(m);
  srvtest::Bind(&g_vag, voicesrv::kVagServer);
  srvtest::Bind(&g_sesq, voicesrv::kSeSqServer);
}

inline int32_t Vag(uint32_t fno, uint32_t value = 0) { return srvtest::CallValue(&g_vag, fno, value); }
inline int32_t VagBlock(uint32_t fno, const void* block, int size) { return srvtest::Call(&g_vag, fno, block, size); }
inline int32_t SeSq(uint32_t fno, uint32_t value = 0) { return srvtest::CallValue(&g_sesq, fno, value); }
inline int32_t SeSqBlock(uint32_t fno, const void* block, int size) { return srvtest::Call(&g_sesq, fno, block, size); }
template <class T>
int32_t SeSqRecord(uint32_t fno, const T& record) {
  return SeSqBlock(fno, &record, int(sizeof(T)));
}

inline int32_t Open(const std::string& path) {
  auto b = srvtest::NameBlock(path);
  return VagBlock(voicesrv::VAG_CMD_OPEN | 0x8000, b.data(), 64);
}
inline uint32_t State() { return uint32_t(Vag(voicesrv::VAG_CMD_GET_STATUS)) & voicesrv::kVagStateMask; }

// A channel of `blocks` ADPCM blocks: block i holds silence-coded bytes and, in bytes 2-5, its
// index, its channel and a signature.
inline std::vector<uint8_t> IdChannel(int channel, uint32_t blocks, uint8_t signature = 0xa5) {
  std::vector<uint8_t> v(blocks * 16, 0);
  for (uint32_t i = 0; i < blocks; ++i) {
    uint8_t* b = v.data() + 16 * i;
    b[2] = uint8_t(i);
    b[3] = uint8_t(i >> 8);
    b[4] = uint8_t(channel);
    b[5] = signature;
  }
  return v;
}
inline std::vector<uint8_t> IdIvb(uint32_t bytes_per_channel, uint32_t rate = 48000, uint8_t signature = 0xa5) {
  return music::MakeIvb(IdChannel(0, bytes_per_channel / 16, signature), IdChannel(1, bytes_per_channel / 16, signature), rate);
}

struct BlockId {
  bool valid = false;  // the bytes carry a fixture signature
  uint32_t index = 0;
  int channel = 0;
};
inline BlockId ReadId(uint32_t spu_addr, uint8_t signature = 0xa5) {
  uint8_t b[16];
  spu::ReadMemory(spu_addr, b, 16);
  BlockId id;
  id.valid = b[5] == signature;
  id.index = uint32_t(b[2]) | uint32_t(b[3]) << 8;
  id.channel = b[4];
  return id;
}

}  // namespace vstest
