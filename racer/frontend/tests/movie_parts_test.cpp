// The ending movie's parts on a running machine: the video input ring (free space, refusal,
// payloads copied in pieces, the end code, refills), the time-stamp table, the sound output's
// header and stop, the disc paths and the vertical-blank handler before and during playback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/system/console.h"
#include "racer/frontend/MovieAudio.h"
#include "racer/frontend/MovieDisplay.h"
#include "racer/frontend/MovieSource.h"
#include "racer/frontend/MovieVideo.h"
#include "racer/frontend/tests/movie_fixture.h"

namespace movietest {
namespace {

using Bytes = std::vector<uint8_t>;

// A decoder with a small ring of `blocks` blocks in emulated memory.
struct SmallDecoder {
  MovieDecoder d;
  uint8_t* data;
  // Expects success instead of asserting it, because a fatal googletest assertion can't be used in
  // a constructor.
  explicit SmallDecoder(int32_t blocks) {
    data = static_cast<uint8_t*>(ee::Memalign(64, uint32_t(blocks * kMovieBlockBytes)));
    // Bytes that still read 0xcc later were not written by the ring code.
    std::memset(data, 0xcc, size_t(blocks) * kMovieBlockBytes);
    // One 16-byte tag for each block and one more, which closes the list after the last block.
    auto* tags = static_cast<uint32_t*>(ee::Memalign(64, uint32_t(blocks + 1) * 16));
    auto* stamps = static_cast<MovieTimeStamp*>(ee::Memalign(64, 8 * sizeof(MovieTimeStamp)));
    void* work = ee::Malloc(mpeg::kMinWorkSize);
    EXPECT_EQ(Movie_CreateDecoder(&d, work, mpeg::kMinWorkSize, data, tags, blocks, stamps, 8), 1);
  }
};

// Neighbouring bytes differ by 7 and, as 7 is odd, values repeat only after 256 bytes. A copy that
// is shifted or starts at the wrong byte therefore shows up in a comparison.
Bytes Pattern(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i * 7);
  return b;
}

// The packet only points into the two buffers, so they must live until the handler has returned; a
// temporary in the same call expression does. A time of -1 means the packet has none.
mpeg::Packet VideoPacket(const Bytes& a, const Bytes& b, int64_t pts = -1) {
  mpeg::Packet p{};
  p.type = mpeg::kStreamVideo;
  p.piece[0] = {a.data(), uint32_t(a.size())};
  p.piece[1] = {b.data(), uint32_t(b.size())};
  p.length = uint32_t(a.size() + b.size());
  p.pts = p.dts = pts;
  return p;
}

// A fatal assertion inside the body leaves only that lambda; the machine still returns normally
// and the failure stays recorded by googletest. This check catches runs that ended in some other
// way.
void InRun(std::function<void()> body) {
  const platform::RunResult r = RunWithSound(std::move(body));
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(MovieVideoRingTest, FreeSpaceKeepsTwoBlocksAndALargerPacketIsRefusedWhole) {
  InRun([] {
    SmallDecoder s(8);
    MovieVideoRing* r = &s.d.ring;
    mpeg::Piece area[2];
    EXPECT_EQ(Movie_RingFree(r, area), 6 * kMovieBlockBytes);
    // One byte more than the six blocks free in a ring of eight. The refusal must leave both the
    // count and the memory untouched, so that the same packet can be offered again.
    const Bytes big = Pattern(6 * kMovieBlockBytes + 1, 1), none;
    EXPECT_EQ(Movie_VideoHandler(VideoPacket(big, none), &s.d), 0);
    EXPECT_EQ(r->waiting, 0);
    EXPECT_EQ(s.data[0], 0xcc) << "nothing was copied";
    const Bytes fits = Pattern(6 * kMovieBlockBytes, 1);
    EXPECT_EQ(Movie_VideoHandler(VideoPacket(fits, none), &s.d), 1);
    EXPECT_EQ(Movie_RingFree(r, area), 0);
    // With the six usable blocks full, even four bytes are too many. The state stays at running,
    // so the end code still counts as unwritten.
    EXPECT_EQ(Movie_WriteEndCode(&s.d), 0) << "no room for the end code";
    EXPECT_EQ(s.d.state, kMovieRunning);
  });
}

TEST(MovieVideoRingTest, AWrappedPayloadLandsAcrossTheRingsEndInThreePieces) {
  InRun([] {
    SmallDecoder s(8);
    MovieVideoRing* r = &s.d.ring;
    // Move the write position to 100 bytes before the ring's end: blocks handed and consumed.
    r->read_index = 3;
    // The write position follows from the other two values: 3 blocks + 5 blocks - 100 bytes is 100
    // bytes short of the end of the eight-block ring.
    r->waiting = 5 * kMovieBlockBytes - 100;
    // The payload wraps in the read ring after 60 bytes; the copy wraps after 100.
    const Bytes a = Pattern(60, 1), b = Pattern(90, 101);
    // The pieces are 60 bytes from the first buffer, then 40 from the second up to the ring's end,
    // then its last 50 at the ring's start.
    ASSERT_EQ(Movie_VideoHandler(VideoPacket(a, b, 77), &s.d), 1);
    Bytes want = a;
    want.insert(want.end(), b.begin(), b.end());
    const int32_t size = 8 * kMovieBlockBytes;
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(s.data[(size - 100 + int32_t(i)) % size], want[i]) << i;
    }
    // The wrapped part fills bytes 0 to 49, so byte 50 is the first that must be untouched.
    EXPECT_EQ(s.data[50], 0xcc);
    EXPECT_EQ(r->waiting, 5 * kMovieBlockBytes + 50);
    // Counts only bytes that went through the handler, not the fill level set by hand above.
    EXPECT_EQ(r->total, 150);
    ASSERT_EQ(r->stamps_used, 1);
    // A wrapped payload keeps a single entry whose length runs past the ring's end; lookups have
    // to allow for that.
    EXPECT_EQ(r->stamps[0].pos, uint32_t(size - 100));
    EXPECT_EQ(r->stamps[0].len, 150u);
  });
}

TEST(MovieVideoRingTest, TheEndCodeIsSplitAtTheRingsEndAndRoundsUpToABlock) {
  InRun([] {
    SmallDecoder s(8);
    MovieVideoRing* r = &s.d.ring;
    r->read_index = 3;
    // Leaves two bytes before the ring's end, so the four-byte MPEG sequence end code 00 00 01 b7
    // is cut in half.
    r->waiting = 5 * kMovieBlockBytes - 2;
    ASSERT_EQ(Movie_WriteEndCode(&s.d), 1);
    const int32_t size = 8 * kMovieBlockBytes;
    EXPECT_EQ(s.data[size - 2], 0);
    EXPECT_EQ(s.data[size - 1], 0);
    EXPECT_EQ(s.data[0], 1);
    EXPECT_EQ(s.data[1], 0xb7);
    // 5 blocks - 2 + 4 is two bytes into the sixth block, and the count goes up to 6 full blocks.
    // Refills hand over whole blocks only, so without the rounding the end code would stay behind
    // in the ring.
    EXPECT_EQ(r->waiting, 6 * kMovieBlockBytes);
    EXPECT_EQ(s.d.state, kMovieEndWritten);
  });
}

TEST(MovieVideoRingTest, ARefillHandsWholeBlocksToTheDmaWithAnEndTagLast) {
  InRun([] {
    SmallDecoder s(8);
    MovieVideoRing* r = &s.d.ring;
    // Holding the channel keeps it from consuming blocks, so the tags and counts can be checked
    // while the transfer still counts as running.
    dma::Dmac().Hold(dma::kToIpu, true);
    const Bytes data = Pattern(2 * kMovieBlockBytes + 300, 3), none;
    ASSERT_EQ(Movie_VideoHandler(VideoPacket(data, none), &s.d), 1);
    EXPECT_EQ(Movie_Refill(&s.d.mpeg, &s.d), 1);
    EXPECT_EQ(r->handed, 2);
    // The 300 bytes that don't fill a block stay waiting for a later refill.
    EXPECT_EQ(r->waiting, 300);
    // Each tag is four words, so block n has its tag at index 4n and its data address in the word
    // after it.
    EXPECT_EQ(r->tags[0], kMovieTagRef);
    EXPECT_EQ(r->tags[4], kMovieTagEnd);
    EXPECT_EQ(r->tags[1], ee::AddrOf(s.data));
    // The extra tag behind the eight block tags leads back to the start of the list.
    EXPECT_EQ(r->tags[8 * 4], kMovieTagNext);
    EXPECT_TRUE(dma::ChannelRunning(dma::kToIpu));
    // More data: the old last tag becomes a reference, the new last one the end.
    ASSERT_EQ(Movie_VideoHandler(VideoPacket(Pattern(kMovieBlockBytes, 9), none), &s.d), 1);
    EXPECT_EQ(Movie_Refill(&s.d.mpeg, &s.d), 1);
    EXPECT_EQ(r->handed, 3);
    // If the old end tag stayed as it was, the transfer would stop there and not reach the new
    // block.
    EXPECT_EQ(r->tags[4], kMovieTagRef);
    EXPECT_EQ(r->tags[8], kMovieTagEnd);
    dma::Dmac().Hold(dma::kToIpu, false);
    // Without a running DMA the refill is refused.
    Movie_StopDma(&s.d.mpeg, &s.d);
    EXPECT_EQ(Movie_Refill(&s.d.mpeg, &s.d), 0);
    EXPECT_EQ(std::string(Movie_LastReport()), "DMA ADD not active\n");
  });
}

TEST(MovieTimeStampTest, StoreTrimAndLookUp) {
  InRun([] {
    SmallDecoder s(8);
    MovieVideoRing* r = &s.d.ring;
    const uint32_t size = 8 * kMovieBlockBytes;
    struct Step {
      const char* what;
      int64_t pts;
      uint32_t pos, len;
      int used_after;
    };
    // The last packet covers the ring's final 200 bytes and its first 500, so it overwrites bytes
    // 0 to 499 of the first packet. A packet without times still returns 1: there is nothing to
    // store, which is not a failure.
    const Step steps[] = {
        {"a first packet", 100, 0, 1000, 1},
        {"a packet without times is not stored", -1, 1000, 500, 1},
        {"a second packet", 200, 1500, 1000, 2},
        {"the ring comes round over part of the first", 300, size - 200, 700, 3},
    };
    for (const Step& st : steps) {
      EXPECT_EQ(Movie_StoreStamp(r, st.pts, st.pts, st.pos, st.len), 1) << st.what;
      EXPECT_EQ(r->stamps_used, st.used_after) << st.what;
    }
    // The first entry lost its first 500 bytes to the last packet.
    EXPECT_EQ(r->stamps[0].pos, 500u);
    EXPECT_EQ(r->stamps[0].len, 500u);
    int64_t pts, dts;
    // The first entry ends at 1000 and the second starts at 1500, so 1200 belongs to neither and
    // the time comes back as -1.
    EXPECT_FALSE(Movie_FindStamp(r, 1200, &pts, &dts)) << "between entries";
    EXPECT_EQ(pts, -1);
    // The second entry covers 1500 to 2499. The successful lookup also shortens the table, from
    // three entries to two.
    EXPECT_TRUE(Movie_FindStamp(r, 1600, &pts, &dts));
    EXPECT_EQ(pts, 200);
    EXPECT_EQ(r->stamps_used, 2);
    // Position 100 is byte 300 of the entry that starts 200 bytes before the ring's end.
    EXPECT_TRUE(Movie_FindStamp(r, 100, &pts, &dts)) << "inside the wrapped entry";
    EXPECT_EQ(pts, 300);
    // A full table refuses.
    for (int i = r->stamps_used; i < 8; ++i) Movie_StoreStamp(r, 1, 1, 4000 + uint32_t(i) * 10, 10);
    // All eight places are taken by now; 0 tells the caller that the stamp was not stored.
    EXPECT_EQ(Movie_StoreStamp(r, 5, 5, 6000, 10), 0);
  });
}

TEST(MovieAudioTest, HeaderFirstShortPacketsCarryNothingAndAStopStartsAfresh) {
  InRun([] {
    auto* ring = static_cast<uint8_t*>(ee::Memalign(64, kMovieAudioRingBytes));
    MovieAudio a;
    ASSERT_EQ(Movie_AudioSetup(&a, ring, kMovieAudioRingBytes, kMovieIopBytes), 1);
    auto packet = [](const Bytes& payload) {
      mpeg::Packet p{};
      p.type = mpeg::kStreamPcm;
      p.piece[0] = {payload.data(), uint32_t(payload.size())};
      p.length = uint32_t(payload.size());
      return p;
    };
    // Four bytes, 0xa0 and three more, stand before the sound data in each packet. A packet with
    // nothing after them is accepted but adds nothing to the header.
    const Bytes tiny = {0xa0, 1, 2, 3};
    EXPECT_EQ(Movie_AudioHandler(packet(tiny), &a), 1);
    EXPECT_EQ(a.header_bytes, 0);
    // The second round repeats the first on the same object, so anything the stop fails to reset
    // makes its checks fail.
    for (int round = 0; round < 2; ++round) {
      // 30 bytes of header, then 10 more and 2048 bytes of sound.
      Bytes first = {0xa0, 0, 0, 0};
      const Bytes h1 = Pattern(30, 1);
      first.insert(first.end(), h1.begin(), h1.end());
      ASSERT_EQ(Movie_AudioHandler(packet(first), &a), 1);
      EXPECT_EQ(a.state, kAudioWaitHeader) << round;
      Bytes second = {0xa0, 0, 0, 0};
      // The first 10 bytes complete the 40-byte header begun by the packet before; the other 2048
      // are sound.
      const Bytes rest = Pattern(10 + 2048, 31);
      second.insert(second.end(), rest.begin(), rest.end());
      ASSERT_EQ(Movie_AudioHandler(packet(second), &a), 1);
      EXPECT_EQ(a.state, kAudioFilling);
      EXPECT_EQ(a.header_bytes, 40);
      EXPECT_EQ(a.ring_count, 2048);
      // Also proves in the second round that writing begins again at the ring's start.
      EXPECT_EQ(ring[0], rest[10]) << "the sound starts after the header";
      EXPECT_EQ(Movie_AudioSend(&a), 2048);
      EXPECT_EQ(a.sent, 2048);
      // One send of 2048 bytes is not enough to count as ready, yet the start below takes effect:
      // the caller decides when to start.
      EXPECT_FALSE(Movie_AudioReady(&a));
      Movie_AudioStart(&a);
      EXPECT_EQ(a.state, kAudioPlaying);
      Movie_AudioStop(&a);
      EXPECT_EQ(a.state, kAudioWaitHeader);
      EXPECT_EQ(a.sent, 0);
      EXPECT_EQ(a.iop_write, 0);
      EXPECT_EQ(a.ring_write, 0);
      EXPECT_EQ(a.play_offset, 0);
    }
    Movie_AudioClose(&a);
  });
}

TEST(MovieAudioTest, WithoutIopMemoryTheSoundIsTakenAndDropped) {
  InRun([] {
    auto* ring = static_cast<uint8_t*>(ee::Memalign(64, kMovieAudioRingBytes));
    MovieAudio a;
    // Asks for 4 MB, more than the 2 MB of memory the I/O processor has, so the setup must fail.
    EXPECT_EQ(Movie_AudioSetup(&a, ring, kMovieAudioRingBytes, 4 << 20), 0);
    Bytes payload = {0xa0, 0, 0, 0};
    const Bytes sound = Pattern(4096, 1);
    payload.insert(payload.end(), sound.begin(), sound.end());
    mpeg::Packet p{};
    p.type = mpeg::kStreamPcm;
    p.piece[0] = {payload.data(), uint32_t(payload.size())};
    p.length = uint32_t(payload.size());
    // The handler still reports the packet as taken; a refusal would hold up the pictures that
    // share the stream with the sound.
    EXPECT_EQ(Movie_AudioHandler(p, &a), 1);
    EXPECT_EQ(a.ring_count, 0);
    EXPECT_EQ(Movie_AudioSend(&a), 0);
    Movie_AudioStart(&a);
    // Without a buffer on the other side a start changes nothing, and the stop after it must cope
    // with the same state.
    EXPECT_EQ(a.state, kAudioWaitHeader);
    Movie_AudioStop(&a);
  });
}

TEST(MovieSourceTest, DiscNamesAreSearchedInUpperCaseWithOneVersion) {
  struct Case {
    const char* name;
    const char* path;
    int32_t kind;
  };
  // Disc names get backslashes, upper case and a version, which is not added twice when the name
  // already has one. A name without a device goes to the host; another device's name passes
  // through unchanged.
  const Case cases[] = {
      {"cdrom0:\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS", "\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS;1", kSourceDisc},
      {"cdrom0:/zept/data/movie.pss", "\\ZEPT\\DATA\\MOVIE.PSS;1", kSourceDisc},
      {"cdrom0:\\MOVIE.PSS;1", "\\MOVIE.PSS;1", kSourceDisc},
      {"movie.pss", "host0:movie.pss", kSourceHost},
      {"mc0:dir/movie.pss", "mc0:dir/movie.pss", kSourceHost},
  };
  for (const Case& c : cases) {
    char path[256];
    // Starts at a value that is neither kind, so a kind left unwritten fails the check.
    int32_t kind = -1;
    Movie_SourcePath(c.name, path, sizeof(path), &kind);
    EXPECT_EQ(std::string(path), c.path) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

TEST(MovieDisplayTest, NothingShowsBeforePlaybackAndAMissingPictureIsOnlyCounted) {
  InRun([] {
    auto* pictures = static_cast<uint8_t*>(ee::Memalign(64, 2 * kMoviePictureBytes));
    auto* packets = static_cast<uint8_t*>(ee::Memalign(64, 2 * kMoviePacketBytes));
    // Each byte is 0x40, which makes the expected pixel the same grey in all three colours
    // wherever it is sampled.
    std::memset(pictures, 0x40, 2 * kMoviePictureBytes);
    Movie_SetScreen();
    Movie_PictureRingSetup(pictures, packets, kMovieSlots);
    for (int32_t s = 0; s < kMovieSlots; ++s) Movie_BuildPackets(s, 720, 480);
    // Marks the slot by hand, as no decoder runs in this test.
    Movie_MarkReady(0);
    Movie_Display.started = 0;
    Movie_VblankHandler(0, nullptr);
    EXPECT_EQ(*Movie_SlotState(0), kSlotReady) << "not started: nothing is shown";
    EXPECT_EQ(Movie_Pictures.filled, 1);
    Movie_StartDisplay();
    // The even field sends the upload, the odd one the second draw, whose end frees the slot.
    for (int field = 0; field < 2; ++field) {
      // The player's own field number and the display's real field must agree before the handler
      // is called, so the loop waits for the blank with the matching parity.
      Movie_Display.field = field;
      while (gs::Get().Field() != field) gs::SyncV(0);
      Movie_VblankHandler(0, nullptr);
      while (dma::ChannelRunning(dma::kGif)) platform::Spin();
      // Stands for the end-of-transfer interrupt when that has not yet cleared the busy flag; the
      // check keeps the end from being handled twice.
      if (Movie_Display.gif_busy) Movie_GifHandler(dma::kGif, nullptr);
    }
    // The slot is free only after both fields have been sent, since the second draw still needs
    // the picture.
    EXPECT_EQ(*Movie_SlotState(0), kSlotFree);
    EXPECT_EQ(Movie_Pictures.filled, 0);
    EXPECT_EQ(Movie_Display.missed, 0);
    // The picture is on screen; a blank without a picture counts it and changes nothing.
    gs::Image before, after;
    gs::ReadDisplay(before);
    EXPECT_EQ(before.Pixel(320, 240) & 0xffffff, 0x404040u);
    // No slot is filled now, so the handler can only count the miss; the equal image hashes show
    // that the old picture stays up.
    Movie_VblankHandler(0, nullptr);
    EXPECT_EQ(Movie_Display.missed, 1);
    gs::ReadDisplay(after);
    EXPECT_EQ(gs::HashImage(after), gs::HashImage(before));
    // The display stops before the ring goes, because the blank handler reads the ring's slots
    // while playback is on.
    Movie_StopDisplay();
    Movie_PictureRingRelease();
  });
}

}  // namespace
}  // namespace movietest
