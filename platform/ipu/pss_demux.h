// The program-stream demultiplexer of the movie files: MPEG-2 pack headers, system headers and
// PES packets, the video streams (stream ids 0xe0-0xef) and the PCM streams carried in private
// stream 1 (id 0xbd, sub-stream ids 0xa0-0xaf as the payload's first byte) handed to the
// handlers registered for them; padding, private stream 2 and every other stream are skipped.
//
// The data is read from a ring buffer (it may wrap at the ring's end). Only whole packets are
// taken: a packet that the data cuts short waits for the next call, and a handler that refuses a
// packet (returns 0) stops the pass so that the same packet is offered again later. Bytes that
// belong to no packet (damaged data) are skipped up to the next start code.
#pragma once

#include <cstdint>
#include <vector>

namespace mpeg {

constexpr int kStreamVideo = 0;
constexpr int kStreamPcm = 2;

constexpr int64_t kNoTime = -1;

// One piece of a payload: at most two, because the ring may wrap inside it.
struct Piece {
  const uint8_t* data;
  uint32_t size;
};

struct Packet {
  int type;        // kStreamVideo or kStreamPcm
  int channel;     // 0-15
  Piece piece[2];  // the payload (private stream 1: starting at its sub-stream id byte)
  uint32_t length;
  int64_t pts, dts;  // 33-bit times, kNoTime when the header carries none
};

// Returns 1 when it took the payload, 0 when it did not (the packet is offered again later).
using StreamHandler = int (*)(const Packet& packet, void* data);

class PssDemux {
 public:
  // Registers the handler of one stream (replacing an earlier one).
  void AddHandler(int type, int channel, StreamHandler handler, void* data);
  void ClearHandlers() { handlers_.clear(); }

  // Demultiplexes `size` bytes starting at `data` inside the ring [ring, ring + ring_size) and
  // returns how many were consumed. With `at_end` no data follows: a packet cut short by the
  // end is dropped and the rest is consumed.
  uint32_t Run(const uint8_t* data, uint32_t size, const uint8_t* ring, uint32_t ring_size,
               bool at_end);

 private:
  struct Handler {
    int type, channel;
    StreamHandler handler;
    void* data;
  };
  const Handler* Find(int type, int channel) const;
  std::vector<Handler> handlers_;
};

// A 33-bit time from the five bytes of a PES header's time field.
int64_t ReadTime(const uint8_t b[5]);

}  // namespace mpeg
