// The movie file's program-stream demultiplexer: the input is fed through a small ring in
// pieces of varying size, the way the movie player reads the disc stream. Every payload a
// handler is given must lie inside the ring, and the demultiplexer must consume what it is
// given at the end.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ipu/pss_demux.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Ring {
  std::vector<uint8_t> bytes;
  int refusals = 0;
};

void CheckPiece(const Ring& ring, const mpeg::Piece& piece) {
  if (piece.size == 0) return;
  const uint8_t* begin = ring.bytes.data();
  const uint8_t* end = begin + ring.bytes.size();
  if (piece.data < begin || piece.data > end || piece.size > uint32_t(end - piece.data)) std::abort();
  volatile uint8_t sum = 0;
  for (uint32_t i = 0; i < piece.size; ++i) sum = uint8_t(sum + piece.data[i]);
}

int Take(const mpeg::Packet& packet, void* data) {
  Ring& ring = *static_cast<Ring*>(data);
  CheckPiece(ring, packet.piece[0]);
  CheckPiece(ring, packet.piece[1]);
  if (uint64_t(packet.piece[0].size) + packet.piece[1].size != packet.length) std::abort();
  // Refuse now and then, so the same packet is offered again on the next pass.
  if (packet.length % 7 == 3 && ring.refusals < 2) {
    ++ring.refusals;
    return 0;
  }
  ring.refusals = 0;
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput || size == 0) return 0;
  Ring ring;
  ring.bytes.resize(72 * 1024);  // room for the largest packet
  mpeg::PssDemux demux;
  demux.AddHandler(mpeg::kStreamVideo, 0, Take, &ring);
  demux.AddHandler(mpeg::kStreamPcm, 0, Take, &ring);
  // The first byte chooses the feed size; the rest is the stream, copied into the ring with
  // its wrap as the player's reader does.
  const uint32_t feed = 64u + uint32_t(data[0]) * 8u;
  const uint8_t* stream = data + 1;
  size_t left = size - 1, write = 0, pending = 0, read = 0;
  int stalls = 0;
  while (left > 0 || pending > 0) {
    size_t room = ring.bytes.size() - pending;
    size_t n = std::min({left, room, size_t(feed)});
    for (size_t i = 0; i < n; ++i) ring.bytes[(write + i) % ring.bytes.size()] = stream[i];
    write = (write + n) % ring.bytes.size();
    stream += n;
    left -= n;
    pending += n;
    uint32_t used = demux.Run(ring.bytes.data() + read, uint32_t(pending), ring.bytes.data(),
                              uint32_t(ring.bytes.size()), left == 0);
    if (used > pending) std::abort();
    read = (read + used) % ring.bytes.size();
    pending -= used;
    // A full ring that nothing is taken from, or an end that is never consumed, is a hang.
    if (used == 0 && (n == 0 || left == 0)) {
      if (++stalls > 4) std::abort();
    } else {
      stalls = 0;
    }
  }
  return 0;
}
