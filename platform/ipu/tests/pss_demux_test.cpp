// The program-stream demultiplexer against a table of packet layouts: what reaches the handlers
// and how much is consumed; refusal, packets cut short and payloads that wrap in the ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ipu/pss_demux.h"
#include "tools/movie/movie_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tools::movie::PackHeader;
using tools::movie::PesPacket;
using tools::movie::SystemHeader;

// A packet as a handler saw it, with its pieces joined, so that whole lists can be compared with
// ==.
struct Got {
  int type, channel;
  Bytes payload;
  int64_t pts, dts;
  bool operator==(const Got&) const = default;
};

struct Sink {
  std::vector<Got> got;
  int refuse_after = -1;  // packets taken before refusing
};

int Take(const mpeg::Packet& p, void* data) {
  auto* sink = static_cast<Sink*>(data);
  // The refusal comes before anything is stored, so a refused packet leaves no trace and appears
  // once when it is offered again. With -1 nothing is refused.
  if (sink->refuse_after >= 0 && int(sink->got.size()) >= sink->refuse_after) return 0;
  Got g{p.type, p.channel, {}, p.pts, p.dts};
  // The pieces point into the ring, so their bytes are copied. Both are appended without a test,
  // as an unused second piece has size 0.
  for (const mpeg::Piece& piece : p.piece) g.payload.insert(g.payload.end(), piece.data, piece.data + piece.size);
  sink->got.push_back(g);
  return 1;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Bytes count up from `first`, so a lost, repeated or shifted byte breaks the comparison.
Bytes Payload(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
  return b;
}

// Only video 0 and PCM 0 and 3 are watched; packets of other streams must be consumed without
// reaching the sink. The handlers keep the sink's address, so it must outlive the demultiplexer.
mpeg::PssDemux Demux(Sink* sink) {
  mpeg::PssDemux d;
  d.AddHandler(mpeg::kStreamVideo, 0, Take, sink);
  d.AddHandler(mpeg::kStreamPcm, 0, Take, sink);
  d.AddHandler(mpeg::kStreamPcm, 3, Take, sink);
  return d;
}

struct Layout {
  std::string name;
  Bytes data;
  bool at_end;
  size_t consumed;  // npos: all of it
  std::vector<Got> want;
};

TEST(PssDemuxTest, PacketLayouts) {
  // The first byte, 0xa0, selects PCM channel 0 and remains part of the payload that the handler
  // gets.
  const Bytes video = Payload(40, 1), pcm0 = Cat({{0xa0, 0, 0, 0}, Payload(12, 7)});
  // 0xa3 selects channel 3, while 0x80 is outside 0xa0-0xaf and makes the packet one to skip.
  const Bytes pcm3 = Cat({{0xa3, 9, 9, 9}, Payload(5, 3)}), ac3 = Cat({{0x80, 1, 0, 1}, Payload(8, 0)});
  const Bytes vpes = PesPacket(0xe0, video, 90000), apes = PesPacket(0xbd, pcm0, 1234);
  const Bytes padding = {0, 0, 1, 0xbe, 0, 4, 0xff, 0xff, 0xff, 0xff};
  // The high digit 2 in 0x21 marks the 12-byte MPEG-1 form.
  const Bytes mpeg1_pack = {0, 0, 1, 0xba, 0x21, 0, 1, 0, 1, 0x80, 0, 1};
  const Bytes pack = PackHeader(0);
  const size_t all = std::string::npos;
  // Cut packets appear both with and without at_end, because only that flag decides whether the
  // rest waits or is dropped. In the last row the packet is 10 bytes long but claims 0x20 header
  // bytes; 9 + 32 is more than 10, so it is passed over by its length field and the video packet
  // behind it still arrives.
  const std::vector<Layout> layouts = {
      {"pack, system header, video with a time", Cat({PackHeader(0), SystemHeader(), vpes}), false, all,
       {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"video with both times", PesPacket(0xe0, video, 3003, 1500), false, all,
       {{mpeg::kStreamVideo, 0, video, 3003, 1500}}},
      {"video without a time", PesPacket(0xe0, video), false, all, {{mpeg::kStreamVideo, 0, video, -1, -1}}},
      {"stuffing bytes in the pack header", Cat({PackHeader(0, 3), apes}), false, all,
       {{mpeg::kStreamPcm, 0, pcm0, 1234, -1}}},
      {"an MPEG-1 pack header", Cat({mpeg1_pack, vpes}), false, all, {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"PCM sub-stream 3; another private sub-stream is skipped",
       Cat({PesPacket(0xbd, ac3), PesPacket(0xbd, pcm3)}), false, all, {{mpeg::kStreamPcm, 3, pcm3, -1, -1}}},
      {"padding, private stream 2 and an unwatched video stream are skipped",
       Cat({padding, PesPacket(0xbf, video), PesPacket(0xe2, video), vpes}), false, all,
       {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"damaged bytes before a pack are skipped", Cat({{0x12, 0x00, 0x00, 0x33, 0x00, 0x01}, PackHeader(0), vpes}),
       false, all, {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"the program end code", Cat({vpes, {0, 0, 1, 0xb9}}), false, all, {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"a packet cut short waits", Cat({vpes, Bytes(apes.begin(), apes.end() - 3)}), false, vpes.size(),
       {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"a packet cut short by the end is dropped", Cat({vpes, Bytes(apes.begin(), apes.end() - 3)}), true, all,
       {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"a pack header cut short waits", Cat({vpes, Bytes(pack.begin(), pack.begin() + 9)}), false,
       vpes.size(), {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
      {"a PES header longer than its packet is skipped",
       Cat({{0, 0, 1, 0xe0, 0, 4, 0x81, 0x80, 0x20, 0}, vpes}), false, all, {{mpeg::kStreamVideo, 0, video, 90000, -1}}},
  };
  for (const Layout& l : layouts) {
    Sink sink;
    mpeg::PssDemux d = Demux(&sink);
    // The data serves as its own ring of the same size, so nothing wraps in these cases.
    const size_t consumed = d.Run(l.data.data(), uint32_t(l.data.size()), l.data.data(), uint32_t(l.data.size()), l.at_end);
    EXPECT_EQ(consumed, l.consumed == all ? l.data.size() : l.consumed) << l.name;
    EXPECT_EQ(sink.got, l.want) << l.name;
  }
}

TEST(PssDemuxTest, ARefusedPacketIsOfferedAgainLater) {
  const Bytes a = PesPacket(0xe0, Payload(30, 0)), b = PesPacket(0xe0, Payload(20, 100));
  const Bytes data = Cat({PackHeader(0), a, b});
  Sink sink;
  // The sink takes packet a and refuses b.
  sink.refuse_after = 1;
  mpeg::PssDemux d = Demux(&sink);
  const uint32_t first = d.Run(data.data(), uint32_t(data.size()), data.data(), uint32_t(data.size()), false);
  // 14 is the pack header without stuffing. The count ends exactly where b begins, so b is not
  // lost.
  EXPECT_EQ(first, 14 + a.size());
  ASSERT_EQ(sink.got.size(), 1u);
  sink.refuse_after = -1;
  // The second pass starts at the refused packet, but the ring's base and size stay those of the
  // first pass.
  const uint32_t second = d.Run(data.data() + first, uint32_t(data.size() - first), data.data(), uint32_t(data.size()), false);
  EXPECT_EQ(second, b.size());
  ASSERT_EQ(sink.got.size(), 2u);
  EXPECT_EQ(sink.got[1].payload, Payload(20, 100));
}

TEST(PssDemuxTest, APacketThatWrapsInTheRingComesInTwoPieces) {
  const Bytes payload = Payload(100, 0);
  const Bytes packet = PesPacket(0xe0, payload, 42);
  // The packet starts 30 bytes before the ring's end and goes on at its start.
  Bytes ring(256, 0xee);
  // The start is 256 - 30 = 226, so byte 30 of the packet lands at ring offset 0.
  const size_t start = ring.size() - 30;
  for (size_t i = 0; i < packet.size(); ++i) ring[(start + i) % ring.size()] = packet[i];
  size_t pieces = 0;
  struct Pieces {
    size_t* count;
    Bytes payload;
  } seen{&pieces, {}};
  mpeg::PssDemux d;
  // A handler is a plain function pointer, so the lambda cannot capture and gets its state through
  // the data pointer.
  d.AddHandler(
      mpeg::kStreamVideo, 0,
      [](const mpeg::Packet& p, void* data) {
        auto* s = static_cast<Pieces*>(data);
        for (const mpeg::Piece& piece : p.piece) {
          // Empty pieces are not counted, so a total of 2 proves that the payload really was
          // split.
          if (piece.size) ++*s->count;
          s->payload.insert(s->payload.end(), piece.data, piece.data + piece.size);
        }
        return 1;
      },
      &seen);
  EXPECT_EQ(d.Run(ring.data() + start, uint32_t(packet.size()), ring.data(), uint32_t(ring.size()), false),
            packet.size());
  EXPECT_EQ(pieces, 2u);
  // Equality also checks the order: the part at the ring's end must come before the part at its
  // start.
  EXPECT_EQ(seen.payload, payload);
}

}  // namespace
