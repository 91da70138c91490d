// The machine with the render library started as the shooter starts it (ring, microprogram,
// view, one light, the put list), and helpers that place writer output in emulated memory.
#pragma once

#include <cstring>
#include <vector>

#include "shooter/tav/nllight.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/nlvu1.h"
#include "shooter/tav/tests/fixture.h"
#include "tools/tav/tav_writer.h"

namespace tavtest {

constexpr uint32_t kTexBase = 0x1f0000;  // where the shooter's textures start in GS memory

class Scene : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    Init();
    put_.resize(kPutMax);
    nlObjPutInit(put_.data(), kPutMax);
    g_tavTexUpload = TavTexUploadState{0, 1, 0, 0};
    g_tavObjStats = TavObjStats{};
    nlLightInit();
    float amb[4] = {0, 0.25f, 0.25f, 0.25f};
    nlLightSetAmbient(amb);
    nlLightSetType(0, 2);
    nlLightEnable(0, 1);
    float col[4] = {0, 0.75f, 0.75f, 0.75f};
    nlLightSetColor(0, col);
    nlLightSetDir(0, 0, 0, -1);
    nlFogReset();
    nlMatInitStacks(nullptr, 128);
    nlMatSelectStack(3);
    nlMatIdentity();
    nlViewSetZRange(0.3f, 9000.0f);
    nlViewSetPerspective(0xaab, 4.0f / 3.0f, 0.3f, 8000.0f);
    nlMatSelectStack(1);
    nlMatIdentity();
    nlLightUpdate();
  }

  // Bytes copied into the static region (16-byte aligned); a host pointer into the arena.
  void* Place(const std::vector<uint8_t>& bytes) {
    void* p = ee::Static(uint32_t(bytes.size() + 16), 16);
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }
  uint32_t Addr(const void* p) { return ee::AddrOf(p); }

  void BeginFrame(uint32_t clear = 0x80000000) {
    nlDmaStartMFifo();
    nlSceneClear(clear, clear, clear);
    nlSceneBegin(nullptr, 0);
    nlObjPutReset();
  }
  void EndFrame() {
    nlObjPutFlush();
    nlSceneEnd();
    nlSceneClearZ();
    nlDmaStopMFifo(nullptr, nullptr);
  }
  // Sends a pack and waits for the GIF channel.
  void SendPack(void* pack) {
    nlTexSend(pack);
    dma::Sync(dma::GetChannel(dma::kGif), 0);
  }

  static constexpr uint32_t kPutMax = 4096;
  std::vector<TavPutEntry> put_;
};

// A square of two triangles (strip) facing +z at depth z, side 2s, one colour.
inline tavw::Block Quad(float s, float z, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                        uint32_t prim) {
  tavw::Block blk;
  blk.prim = prim;
  blk.flags = 1;  // unlit
  const float xs[4] = {-s, s, -s, s}, ys[4] = {-s, -s, s, s}, us[4] = {0, 1, 0, 1},
              vs[4] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) blk.vertices.push_back({xs[i], ys[i], z, 0, 0, 1, r, g, b, a, us[i], vs[i]});
  return blk;
}

}  // namespace tavtest
