/*
 * Models one link shared by both directions of SIF DMA. Start checks a list, gives it an id and a
 * finishing time behind whatever is queued, and schedules the copy for that moment. An id is in
 * g_pending for as long as its transfer is in flight, which is all that Stat looks at.
 */
#include "platform/sif/dma.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/sif/link.h"
#include "platform/sif/rpc.h"

namespace {

std::set<uint32_t> g_pending;
uint32_t g_next_id = 1;
platform::Ticks g_channel_free = 0;  // the link is busy until then

uint32_t Start(const sceSifDmaData* list, int count, bool to_iop) {
  sif::link::EnsureRunHooks();
  if (!list || count <= 0 || count > kSifDmaMaxList) return 0;
  // Copied, because the caller may reuse its list before the transfer finishes.
  std::vector<sceSifDmaData> items(list, list + count);
  uint32_t bytes = 0;
  for (const auto& d : items) {
    if (d.size < 0) return 0;
    // Both ends must lie in their memories now.
    if (d.size > 0) {
      uint32_t n = uint32_t(d.size);
      if (to_iop) {
        ee::Translate(d.data, n);
        iop::Translate(d.addr, n);
      } else {
        iop::Translate(d.data, n);
        ee::Translate(d.addr, n);
      }
    }
    bytes += uint32_t(d.size);
  }
  uint32_t id = g_next_id++;
  // 0 means failure to the caller, so the counter skips it when it wraps.
  if (g_next_id == 0) g_next_id = 1;
  g_pending.insert(id);
  // With the link busy until 500, a list sent at 300 that takes 100 runs from 500 to 600; on an
  // idle link it would start at 300.
  platform::Ticks start = std::max(platform::Now(), g_channel_free);
  g_channel_free = start + sif::TransferTime(bytes);
  int32_t generation = sif::link::Generation();
  platform::ScheduleAt(
      g_channel_free,
      [id, items = std::move(items), to_iop, generation] {
        // A missing id means DropTransfers ran in between, and a changed generation means another
        // boot: nothing is copied then.
        if (!g_pending.erase(id) || generation != sif::link::Generation()) return;
        for (const auto& d : items) {
          if (d.size == 0) continue;
          uint32_t n = uint32_t(d.size);
          const uint8_t* src = to_iop ? ee::Translate(d.data, n) : iop::Translate(d.data, n);
          uint8_t* dst = to_iop ? iop::Translate(d.addr, n) : ee::Translate(d.addr, n);
          std::memmove(dst, src, n);
        }
      },
      to_iop ? "sif dma to iop" : "sif dma to ee");
  return id;
}

int Stat(uint32_t id) { return g_pending.count(id) ? 1 : -1; }

}  // namespace

namespace sif::link {

// The id counter goes on, so callbacks still scheduled do not match transfers started later.
void DropTransfers() {
  g_pending.clear();
  g_channel_free = 0;
}

}  // namespace sif::link

uint32_t sceSifSetDma(const sceSifDmaData* list, int count) { return Start(list, count, true); }
int sceSifDmaStat(uint32_t id) { return Stat(id); }

namespace iop {

uint32_t sceSifSetDma(const sceSifDmaData* list, int count) { return Start(list, count, false); }
int sceSifDmaStat(uint32_t id) { return Stat(id); }

}  // namespace iop
