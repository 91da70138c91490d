// Coins on the machine: the boot loader over a fixture disc (the coin pack, its models and
// texture in GS memory, the pop-up picture bound as texture 15, the model block kept), and coins
// picked up: the money with its caps, the pop-up, the item coin's gallery seam and announcement,
// and sound effect 11 heard from the loaded effect bank.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "platform/sif/modules.h"
#include "platform/sound/modules.h"
#include "platform/sound/synth.h"
#include "platform/system/console.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "shooter/data/coin_tables.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/image/image_writer.h"
#include "tools/sound/sound_files.h"
#include "tools/tav/tav_writer.h"

namespace {

using coretest::RunOnMachine;

// SetUpTestSuite makes a disc file for each name and the pick-up test loads the same list in this
// order, so a module added here is both on the disc and loaded.
const char* const kModules[] = {"LIBSD", "SDRDRV", "MODHSYN", "STRADPCM", "SKSOUND",
                                "SKSADPCM", "MODSESQ", "SKHSYNTH", "SKSESQ"};

// The models end where the texture begins: 0x40 + 0x8600 = 0x8640. With the texture's 0x5600 bytes
// the pack is 0xdc40 bytes long.
constexpr uint32_t kModelsAt = 0x40, kModelsSize = 0x8600;
constexpr uint32_t kTextureAt = 0x8640, kTextureSize = 0x5600;

std::vector<uint8_t> CoinModel(uint8_t shade) {
  tavw::Object o;
  o.radius = 20;
  tavw::Material m;
  m.blocks.push_back(tavtest::Quad(10, 0, shade, shade, 0, 0x80, 0x4));
  o.materials.push_back(m);
  return tavw::WriteObject(o);
}

// Builds the pack in memory: one model per kind, kCoinModelStride apart, then the texture pack.
// The size checks matter because each memcpy writes at a fixed offset, and a larger part would run
// into the next one or past the end.
std::vector<uint8_t> CoinPack() {
  std::vector<uint8_t> file(kTextureAt + kTextureSize, 0);
  for (int k = 0; k < kCoinKinds; ++k) {
    std::vector<uint8_t> model = CoinModel(uint8_t(0x10 * (k + 1)));
    EXPECT_LE(model.size(), size_t(kCoinModelStride));
    std::memcpy(file.data() + kModelsAt + kCoinModelStride * k, model.data(), model.size());
  }
  tavw::Image image;
  image.format = 2;
  image.log2Width = image.log2Height = 6;
  // In 16-bit colour this red becomes 0x801f: 0xf8 >> 3 = 0x1f in the low five bits, with the
  // alpha bit on top. The loader test looks for that value.
  image.pixels.assign(64 * 64, 0xff0000f8u);  // red
  tavw::Pack pack = tavw::WritePack({image});
  EXPECT_LE(pack.file.size(), size_t(kTextureSize));
  // The writer works out the texture's layout by itself, so it is compared with the game's own
  // table. If the two differed, the fixture would not be the kind of file the table describes.
  EXPECT_EQ(pack.rows[0].bufferWidth, CoinTextureTable[0].bufferWidth);
  EXPECT_EQ(pack.rows[0].blockOffset, CoinTextureTable[0].blockOffset);
  std::memcpy(file.data() + kTextureAt, pack.file.data(), pack.file.size());
  return file;
}

std::vector<uint8_t> FaceFile() {
  tavw::Image image;
  image.format = 2;
  image.log2Width = image.log2Height = 7;
  // Read back as 16-bit colour this is 0xfc00: 0xf8 >> 3 = 31 in bits 10-14, plus the alpha bit.
  // It differs from the coin's red, so the two uploads cannot be taken for each other.
  image.pixels.assign(128 * 128, 0xfff80000u);  // blue
  return imagefile::Write(CoinFaceTable, {image});
}

class CoinMachine : public ::testing::Test {
 protected:
  // The disc is mounted once and serves both tests. The tone list runs from 300 to 850 in steps of
  // 50, twelve entries, so that index 11, the pick-up effect, exists.
  static void SetUpTestSuite() {
    platform::AssembleConsole();
    std::vector<coretest::DiscFile> files;
    for (const char* m : kModules) files.push_back({std::string("MODULES/") + m + ".IRX", {'i', 'r', 'x'}});
    std::vector<double> tones;
    for (int i = 0; i < 12; ++i) tones.push_back(300.0 + 50.0 * i);
    soundfiles::SeBankFiles bank = soundfiles::MakeSeBank(tones, 4800);
    files.push_back({"TELVO/SOUND/SE/TQ_SE.HD", bank.header});
    files.push_back({"TELVO/SOUND/SE/TQ_SE.BD", bank.body});
    files.push_back({"TELVO/SOUND/SE/TQ_SE.SQ", bank.sequence});
    files.push_back({"TELVO/ETC00/COIN.BIN", CoinPack()});
    files.push_back({"TELVO/ETC/BIN/COIN_F.BIN", FaceFile()});
    coretest::MountDisc("coins", files);
  }
};

// Counts the occupied heap slots. The difference across LoadCoins shows how many blocks it leaves
// allocated.
int LiveBlocks() {
  int n = 0;
  for (void* p : HeapSlotTable) n += p != nullptr;
  return n;
}

TEST_F(CoinMachine, BootLoaderPlacesModelsTextureAndPicture) {
  constexpr uint32_t kStart = 0x300000;
  uint32_t pointer = 0, faceTbp = 0, texel = 0, faceTexel = 0;
  int blocksAdded = -1, kept = 0;
  bool stride = true, prepared = true;
  auto run = RunOnMachine([&] {
    // A known start for the uploads, from which the expected places of both pictures are worked
    // out below.
    GsTexPointer = kStart;
    const int before = LiveBlocks();
    LoadCoins();
    blocksAdded = LiveBlocks() - before;
    pointer = GsTexPointer;
    for (int k = 0; k < kCoinKinds; ++k) {
      stride = stride && static_cast<uint8_t*>(CoinModels[k]) ==
                             static_cast<uint8_t*>(CoinModels[0]) + kCoinModelStride * k;
      uint32_t flags;
      std::memcpy(&flags, static_cast<uint8_t*>(CoinModels[k]) + kTavObjFlags, 4);
      prepared = prepared && (flags & kTavObjFlagPrepared) != 0;
    }
    for (int i = 0; i < KeptCount; ++i) kept += KeptList[i] == CoinModels[0];
    // The low 14 bits of TEX0 are the texture base in units of 256 bytes, so it compares directly
    // with an address divided by 256.
    faceTbp = gs::Bits(TextureRecord[kPopupTexture].tex0, 0, 14);
    auto& mem = gs::Get().memory();
    // The third argument is the buffer width in units of 64 texels: 1 for the 64-texel coin
    // texture, 2 for the 128-texel picture.
    texel = mem.ReadPixel(gs::kPSMCT16, kStart / 256, 1, 5, 5);
    faceTexel = mem.ReadPixel(gs::kPSMCT16, faceTbp, 2, 100, 20);
  });
  // Checked first, since a run that stopped early would leave the values above at their starting
  // settings.
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_TRUE(stride);
  EXPECT_TRUE(prepared);
  EXPECT_EQ(blocksAdded, 1) << "only the model block stays; the texture pack and picture are freed";
  EXPECT_EQ(kept, 1);
  // The picture follows the coin texture: 0x300000 + 0x5600 = 0x305600, which is block 0x3056.
  // Sizes are rounded down to a multiple of 8 before the pointer moves on.
  const uint32_t faceBase = kStart + (kTextureSize & ~7u);
  EXPECT_EQ(faceTbp, faceBase / 256);
  EXPECT_EQ(pointer, faceBase + (uint32_t(FaceFile().size()) & ~7u));
  EXPECT_EQ(texel, 0x801fu) << "the coin texture reached its GS place";
  EXPECT_EQ(faceTexel, 0xfc00u) << "the pop-up picture reached its GS place";
}

// The gallery hook below captures nothing, so it reports the kind through this variable.
int g_unlocked = -1;

TEST_F(CoinMachine, PickedCoinsPayPopUpAndSound) {
  struct Seen {
    int32_t money, earned, popups, popupValue, effect11, coins;
    float popupX;
  };
  Seen money{}, item{};
  int32_t unlocked = -1, announced = -1, announceTimer = 0, itemMark = -1;
  auto run = RunOnMachine([&] {
    sound::RegisterModules();
    for (const char* m : kModules) {
      std::string path = std::string("cdrom0:\\MODULES\\") + m + ".IRX;1";
      ASSERT_GE(sceSifLoadModule(path.c_str(), 0, nullptr), 1) << path;
    }
    BgmInit();
    SoundKitDefaults();
    // The bank has to be in place before a coin is picked, or effect 11 could not sound. A failed
    // ASSERT leaves only the lambda; the snapshots then stay zero and the checks after the run
    // fail too.
    ASSERT_EQ(LoadSeBank(), 0);
    // The voice use of effect 11 sounding now (0: none): a new start takes a new use.
    auto count11 = [] {
      int n = 0;
      for (const auto& e : sound::SoundingEffects())
        if (e.effect_id == uint32_t(kPickupSe) && e.voice >= 0) n = int(e.serial);
      return n;
    };
    FrameRate = 60;
    // Ten below a round hundred million, so the 10,000 of a kind 8 coin passes the cap, while
    // MoneyEarned goes from 5 to 10005 without reaching it.
    Money = 99999990;
    MoneyEarned = 5;
    EnemyMember m{};
    m.x = 640;
    m.y = 80;
    CoinNode* c = SpawnCoin(8, &m, -1);
    SpawnCoin(0, &m, -1);  // an untouched coin stays
    // Stands in for the ship's touch: TestShipHits sets this flag, and UpdateCoins then pays,
    // sounds and frees the coin.
    c->picked = 1;
    UpdateCoins();
    money = {Money, MoneyEarned, PopupCount, PopupHead ? PopupHead->value : -9, count11(),
             CoinCount, PopupHead ? PopupHead->x : 0};

    g_unlocked = -1;
    CoinLinks.unlockGalleryEntry = [](int kind) { g_unlocked = kind; };
    // Clears the untouched coin and the first pop-up, so the counts taken next belong to the item
    // coin alone.
    FreeAllCoins();
    FreeAllPopups();
    CoinNode* i = SpawnCoin(9, &m, 42);
    // Sets the run mark as a drop would, so that its clearing by the pick-up can be seen.
    MarkItemCollected(42);
    i->picked = 1;
    // The first pick-up may still be sounding. Comparing serials tells a new start from that old
    // one, which a plain test for sound would not.
    const int before = count11();
    UpdateCoins();
    item = {Money, MoneyEarned, PopupCount, 0, count11() != before ? 1 : 0, CoinCount, 0};
    unlocked = g_unlocked;
    announced = int32_t(ItemAnnounce.index);
    announceTimer = int32_t(ItemAnnounce.timer);
    itemMark = IsItemCollected(42);
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(money.money, 99999999) << "money stops at 99,999,999";
  EXPECT_EQ(money.earned, 10005) << "the money earned is capped on its own";
  EXPECT_EQ(money.popups, 1);
  EXPECT_EQ(money.popupValue, 8);
  EXPECT_EQ(money.popupX, 640.0f);
  EXPECT_EQ(money.coins, 1);
  EXPECT_NE(money.effect11, 0) << "sound effect 11 is heard";
  EXPECT_EQ(item.money, 99999999);
  EXPECT_EQ(item.earned, 10005) << "an item coin brings no money";
  EXPECT_EQ(item.popups, 0);
  EXPECT_EQ(item.coins, 0);
  EXPECT_EQ(item.effect11, 1) << "the item coin's pick-up sounds anew";
  // The hook receives the item kind, 42, while the announcement holds the gallery number, 57, as
  // ItemBitOf maps it.
  EXPECT_EQ(unlocked, 42);
  EXPECT_EQ(announced, 57) << "BOSS008's entry";
  EXPECT_EQ(announceTimer, 240);
  EXPECT_EQ(itemMark, 0) << "the run mark is cleared once the coin is gone";
}

}  // namespace
