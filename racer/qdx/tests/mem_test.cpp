// Memory streams: slots, cursors, and reads that stay inside their buffer.
#include "racer/qdx/tests/qdx_fixture.h"

namespace qdxtest {
namespace {

class MemStreamTest : public QdxTest {
 protected:
  // The base must go first, since it resets the emulated memory that buffer_ comes from. Each byte
  // holds its own index, so a value read also tells where it was read.
  void SetUp() override {
    QdxTest::SetUp();
    buffer_ = static_cast<uint8_t*>(ee::Malloc(64));
    for (int i = 0; i < 64; ++i) buffer_[i] = uint8_t(i);
  }
  uint8_t* buffer_ = nullptr;
};

struct SeekCase {
  int32_t start, offset, mode, want;
};

// Mode 0 counts from the start, 1 from the cursor and 2 backwards from the end, so offset 16 in
// mode 2 gives 64 - 16 = 48. Other modes leave the cursor alone.
TEST_F(MemStreamTest, SeekModesMoveTheCursor) {
  const SeekCase cases[] = {
      {10, 5, 0, 5},   {10, 5, 1, 15},  {10, -4, 1, 6},  {10, 0, 2, 64},  {10, 16, 2, 48},
      {10, 7, 3, 10},  {10, 7, -1, 10},
      // The cursor never leaves 0..size.
      {10, 100, 0, 64}, {10, -1, 0, 0}, {60, 10, 1, 64}, {10, -20, 1, 0}, {10, 65, 2, 0},
      {10, -5, 2, 64},
  };
  const int32_t s = QdxMem_Open(buffer_, 64);
  ASSERT_EQ(s, 0);
  for (const SeekCase& c : cases) {
    QdxMem_Seek(s, c.start, 0);
    QdxMem_Seek(s, c.offset, c.mode);
    EXPECT_EQ(QdxMem_Ptr(s) - buffer_, c.want) << c.start << " " << c.offset << " mode " << c.mode;
  }
  QdxMem_Release(s);
}

TEST_F(MemStreamTest, ReadsAdvanceAndStopAtTheEnd) {
  const int32_t s = QdxMem_Open(buffer_, 64);
  uint8_t got[8];
  EXPECT_EQ(QdxMem_Read(s, got, 4), 4);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(QdxMem_Ptr(s), buffer_ + 4);
  // Puts the cursor at 61, so a read of 8 gets 3 bytes. The other 5 bytes of the destination are
  // zeroed, not left at 0xEE.
  QdxMem_Seek(s, 3, 2);
  std::memset(got, 0xEE, sizeof(got));
  EXPECT_EQ(QdxMem_Read(s, got, 8), 3);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 8), (std::vector<uint8_t>{61, 62, 63, 0, 0, 0, 0, 0}));
  EXPECT_EQ(QdxMem_Left(s), 0);
  EXPECT_EQ(QdxMem_Read(s, got, 8), 0);
  QdxMem_Release(s);
}

// The search starts at slot 0 each time: after 5 and then 2 are released, the next open gets 2,
// whatever the order of release.
TEST_F(MemStreamTest, SlotsRunOutAndTheLowestFreeIsReused) {
  int32_t slots[kQdxMemSlots];
  for (int i = 0; i < kQdxMemSlots; ++i) {
    slots[i] = QdxMem_Open(buffer_ + i, 8);
    EXPECT_EQ(slots[i], i);
  }
  EXPECT_EQ(QdxMem_Open(buffer_, 8), -1);
  QdxMem_Release(slots[5]);
  QdxMem_Release(slots[2]);
  const int32_t again = QdxMem_Open(buffer_ + 40, 8);
  EXPECT_EQ(again, 2);
  EXPECT_EQ(QdxMem_Ptr(again), buffer_ + 40);
  EXPECT_EQ(QdxMem_Open(buffer_, 8), 5);
  for (int i = 0; i < kQdxMemSlots; ++i) QdxMem_Release(i);
}

// A refused open must not leave a slot marked busy.
TEST_F(MemStreamTest, OpenRefusesANullBuffer) {
  EXPECT_EQ(QdxMem_Open(nullptr, 8), -1);
  EXPECT_EQ(QdxMem_Open(buffer_, -1), -1);
  for (const QdxMemStream& s : QdxMemStreams) EXPECT_EQ(s.busy, 0);
}

// Close frees the stream's buffer, so it fits only memory the stream owns. Release gives back just
// the slot, and the buffer stays with the caller.
TEST_F(MemStreamTest, CloseFreesAndReleaseBorrows) {
  const int base = ee::Mallinfo().uordblks;
  auto* owned = static_cast<uint8_t*>(ee::Malloc(1000));
  const int32_t a = QdxMem_Open(owned, 1000);
  const int32_t b = QdxMem_Open(buffer_, 64);
  QdxMem_Close(a);
  EXPECT_EQ(ee::Mallinfo().uordblks, base);
  QdxMem_Release(b);
  EXPECT_EQ(buffer_[63], 63);  // still ours
  EXPECT_EQ(QdxMemStreams[a].buffer, nullptr);
  EXPECT_EQ(QdxMemStreams[b].busy, 0);
}

TEST_F(MemStreamTest, CallsOnSlotsNotOpenDoNothing) {
  uint8_t got[4] = {9, 9, 9, 9};
  // Covers closed slots and numbers outside the table. A read returns 0 here but still zeroes the
  // destination.
  for (int32_t slot : {-1, 0, 7, 8, 1000}) {
    QdxMem_Seek(slot, 4, 0);
    EXPECT_EQ(QdxMem_Read(slot, got, 4), 0);
    EXPECT_EQ(QdxMem_Ptr(slot), nullptr);
    QdxMem_Close(slot);
    QdxMem_Release(slot);
  }
  EXPECT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace qdxtest
