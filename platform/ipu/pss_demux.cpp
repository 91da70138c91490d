/*
 * Run walks a program stream packet by packet through a Cursor that hides the ring's wrap, and
 * passes the payloads of registered streams to their handlers. The position moves only over whole
 * units, so the returned count is always a point where the next call can resume. PesPayload finds
 * where a payload starts and its times, and Find picks the handler by type and channel.
 */
#include "platform/ipu/pss_demux.h"

#include <algorithm>

namespace mpeg {
namespace {

constexpr uint8_t kPackStart = 0xba;
constexpr uint8_t kProgramEnd = 0xb9;
constexpr uint8_t kSystemHeader = 0xbb;
constexpr uint8_t kPrivateStream1 = 0xbd;

// Bytes of the stream from a position, wrapping at the ring's end.
struct Cursor {
  const uint8_t* ring;
  uint32_t ring_size;
  uint32_t start;  // offset of the first byte in the ring
  uint8_t At(uint32_t k) const { return ring[(start + k) % ring_size]; }
  const uint8_t* Ptr(uint32_t k) const { return ring + (start + k) % ring_size; }
  bool StartCode(uint32_t k) const { return At(k) == 0 && At(k + 1) == 0 && At(k + 2) == 1; }
};

// The payload of a PES packet of `total` bytes at cursor offset `at`: offset and length, or
// false for a header this demultiplexer does not read (MPEG-1 forms, or a header that runs past
// the packet).
bool PesPayload(const Cursor& c, uint32_t at, uint32_t total, uint32_t* offset, int64_t* pts,
                int64_t* dts) {
  *pts = *dts = kNoTime;
  // Nine bytes are the fixed part of an MPEG-2 PES header, and the top bits 10 in byte 6 mark that
  // form.
  if (total < 9 || (c.At(at + 6) & 0xc0) != 0x80) return false;
  const uint8_t flags = c.At(at + 7);
  const uint32_t header = c.At(at + 8);
  if (9 + header > total) return false;
  uint8_t t[5];
  auto time_at = [&](uint32_t k) {
    for (uint32_t i = 0; i < 5; ++i) t[i] = c.At(at + 9 + k + i);
    return ReadTime(t);
  };
  // A flag alone is not enough: the header must also have room for the field. The decoding time
  // follows the presentation time, so it needs ten bytes.
  if ((flags & 0x80) && header >= 5) *pts = time_at(0);
  if ((flags & 0xc0) == 0xc0 && header >= 10) *dts = time_at(5);
  *offset = 9 + header;
  return true;
}

}  // namespace

int64_t ReadTime(const uint8_t b[5]) {
  // The pieces are 3 + 8 + 7 + 8 + 7 = 33 bits, and the shifts drop the marker bits between them.
  // 90000 is stored as 0, 0, 2, 191, 16: 2 * 32768 + 191 * 128 + 16.
  return int64_t((b[0] >> 1) & 7) << 30 | int64_t(b[1]) << 22 | int64_t(b[2] >> 1) << 15 |
         int64_t(b[3]) << 7 | int64_t(b[4] >> 1);
}

void PssDemux::AddHandler(int type, int channel, StreamHandler handler, void* data) {
  for (Handler& h : handlers_) {
    if (h.type == type && h.channel == channel) {
      h = {type, channel, handler, data};
      return;
    }
  }
  handlers_.push_back({type, channel, handler, data});
}

const PssDemux::Handler* PssDemux::Find(int type, int channel) const {
  for (const Handler& h : handlers_)
    if (h.type == type && h.channel == channel && h.handler) return &h;
  return nullptr;
}

uint32_t PssDemux::Run(const uint8_t* data, uint32_t size, const uint8_t* ring,
                       uint32_t ring_size, bool at_end) {
  if (!ring || ring_size == 0 || data < ring || data >= ring + ring_size) return 0;
  const Cursor c{ring, ring_size, uint32_t(data - ring)};
  uint32_t pos = 0;
  while (pos < size) {
    const uint32_t left = size - pos;
    // Up to three last bytes may be the beginning of a start code, so they wait unless nothing
    // follows.
    if (left < 4) return at_end ? size : pos;
    if (!c.StartCode(pos)) {  // damaged: skip to the next start code prefix
      ++pos;
      continue;
    }
    const uint8_t code = c.At(pos + 3);
    if (code == kProgramEnd) {
      pos += 4;
      continue;
    }
    if (code == kPackStart) {
      if (left < 14) return at_end ? size : pos;
      const uint8_t mark = c.At(pos + 4);
      uint32_t length = 4;  // not a pack header after all
      if ((mark & 0xc0) == 0x40) {
        // The low three bits count stuffing bytes, so this header is 14 to 21 bytes long.
        length = 14 + (c.At(pos + 13) & 7);
      } else if ((mark & 0xf0) == 0x20) {
        length = 12;
      }
      if (left < length) return at_end ? size : pos;
      pos += length;
      continue;
    }
    if (code < kSystemHeader) {  // no packet starts here
      pos += 4;
      continue;
    }
    if (left < 6) return at_end ? size : pos;
    // The length field counts the bytes after itself, hence the 6 for start code and field.
    const uint32_t total = 6 + (uint32_t(c.At(pos + 4)) << 8 | c.At(pos + 5));
    if (left < total) return at_end ? size : pos;
    int type = -1, channel = 0;
    uint32_t offset = 0;
    int64_t pts = kNoTime, dts = kNoTime;
    if (code >= 0xe0 && code <= 0xef) {
      type = kStreamVideo;
      channel = code - 0xe0;
    } else if (code == kPrivateStream1) {
      type = kStreamPcm;
    }
    if (type >= 0 && PesPayload(c, pos, total, &offset, &pts, &dts)) {
      if (type == kStreamPcm) {
        const uint8_t sub = offset < total ? c.At(pos + offset) : 0;
        if ((sub & 0xf0) == 0xa0) {
          channel = sub & 0x0f;
        } else {
          type = -1;
        }
      }
      const Handler* h = type >= 0 ? Find(type, channel) : nullptr;
      if (h) {
        Packet p{};
        p.type = type;
        p.channel = channel;
        p.length = total - offset;
        p.pts = pts;
        p.dts = dts;
        const uint32_t at = (c.start + pos + offset) % ring_size;
        // In a ring of 256 bytes, a 100-byte payload at offset 240 splits into 16 and 84. Without
        // a wrap the second piece has size 0.
        const uint32_t first = std::min(p.length, ring_size - at);
        p.piece[0] = {ring + at, first};
        p.piece[1] = {ring, p.length - first};
        // Packets before this one stay consumed; the refused one is where the next call must
        // start.
        if (!h->handler(p, h->data)) return pos;
      }
    }
    pos += total;
  }
  return size;
}

}  // namespace mpeg
