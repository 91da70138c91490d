// The remote sound library from the main CPU: library calls carried to the I/O processor, the
// movie's block-transfer audio path, and a tone played through the remote calls reaching the
// WAV file of the mix.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/core/memory.h"
#include "platform/disc/drive.h"
#include "platform/sif/dma.h"
#include "platform/sif/modules.h"
#include "platform/sound/libsd.h"
#include "platform/sound/modules.h"
#include "platform/sound/sdr.h"
#include "platform/sound/tests/sound_test_util.h"
#include "platform/spu/spu.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

using sound_test::RunOnEe;
using sound_test::WaitFrame;

class RemoteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    root_ = new std::string((fs::temp_directory_path() / ("sound_remote_" + std::to_string(::getpid()))).string());
    fs::create_directories(fs::path(*root_) / "ZEPT" / "MODULES");
    for (const char* m : {"LIBSD", "SDRDRV"}) std::ofstream(fs::path(*root_) / "ZEPT" / "MODULES" / (std::string(m) + ".IRX")) << "irx";
    sound::RegisterModules();
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*root_);
    delete root_;
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(disc::Mount(*root_, &error)) << error;
  }
  void TearDown() override { disc::Unmount(); }
  static std::string* root_;
};
std::string* RemoteTest::root_ = nullptr;

void Boot() {
  ASSERT_GE(sceSifLoadModule("cdrom0:\\ZEPT\\MODULES\\LIBSD.IRX;1", 0, nullptr), 1);
  ASSERT_GE(sceSifLoadModule("cdrom0:\\ZEPT\\MODULES\\SDRDRV.IRX;1", 0, nullptr), 1);
  ASSERT_EQ(sceSdRemoteInit(), 0);
  ASSERT_EQ(sceSdRemote(1, kSdrInit, 0), 0);
}

// Copies main-memory bytes into I/O memory by SIF DMA and waits for it.
void SendToIop(const void* src, uint32_t iop_addr, uint32_t size) {
  sceSifDmaData d{ee::AddrOf(src), iop_addr, int32_t(size), 0};
  uint32_t id = sceSifSetDma(&d, 1);
  while (sceSifDmaStat(id) >= 0) platform::Spin();
}

TEST_F(RemoteTest, LibraryCallsAndTheBlockTransferAudioPath) {
  std::vector<int> got;
  std::vector<uint32_t> statuses;
  auto run = RunOnEe([&] {
    Boot();
    // The movie's set-up: master volumes of both cores, then the input volume of core 0.
    for (int core = 0; core < 2; ++core) {
      sceSdRemote(1, kSdrSetParam, sd::kMasterLeft + core, 0x3fff);
      sceSdRemote(1, kSdrSetParam, sd::kMasterRight + core, 0x3fff);
    }
    sceSdRemote(1, kSdrSetParam, sd::kInputLeft, 0x7fff);
    sceSdRemote(1, kSdrSetParam, sd::kInputRight, 0x7fff);
    got.push_back(sceSdRemote(1, kSdrGetParam, sd::kMasterLeft + 1));
    got.push_back(spu::GetCoreParam(0, spu::CoreParam::kInputRight));
    // A looping block transfer over 24576 bytes of PCM in I/O memory.
    uint32_t iop = sceSifAllocIopHeap(24576);
    auto* pcm = static_cast<int16_t*>(ee::Memalign(64, 24576));
    for (int i = 0; i < 12288; ++i) pcm[i] = int16_t(i % 512 < 256 ? 3000 : -3000);
    SendToIop(pcm, iop, 24576);
    got.push_back(sceSdRemote(1, kSdrBlockTrans, 0, sd::kTransWrite | sd::kBlockLoop, iop, 24576, iop));
    // The status walks through the buffer: bits 0-23 the I/O address, bit 24 the half.
    for (int f = 0; f < 12; ++f) {
      WaitFrame();
      statuses.push_back(uint32_t(sceSdRemote(1, kSdrBlockTransStatus, 0, 0)));
    }
    // The stop: input silenced, the transfer stopped, silence written into sound memory.
    sceSdRemote(1, kSdrSetParam, sd::kInputLeft, 0);
    got.push_back(sceSdRemote(1, kSdrBlockTrans, 0, sd::kTransStop, 0, 0, 0));
    got.push_back(sceSdRemote(1, kSdrBlockTransStatus, 0, 0));
    uint32_t silence = sceSifAllocIopHeap(2048);
    std::memset(iop::HostPtr<uint8_t>(silence), 0, 2048);
    spu::WriteMemory(0x4000, std::vector<uint8_t>(2048, 0x77).data(), 2048);
    got.push_back(sceSdRemote(1, kSdrVoiceTrans, 0, sd::kTransWrite, silence, 0x4000, 2048));
    got.push_back(sceSdRemote(1, kSdrVoiceTransStatus, 0, sd::kStatusWait));
    uint8_t b = 1;
    spu::ReadMemory(0x4000 + 2047, &b, 1);
    got.push_back(b);
    got.push_back(sceSdRemote(1, 0x1234));                       // unknown function
    got.push_back(sceSdRemote(1, kSdrUserCommand, pcm, 64));     // no sound kit loaded
    got.push_back(sceSdRemote(1, kSdrUserCommand, pcm, 100000));  // too large
    got.push_back(iop);
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  ASSERT_EQ(got.size(), 12u);
  std::vector<int> want = {0x3fff, 0x7fff, 0, 0, 0, 2048, 1, 0, -1, -1, -1};
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 11), want);
  uint32_t iop = uint32_t(got[11]);
  // 24576 bytes play in 12288 / 2 = 6144 samples, 128 ms: each frame moves the address on by
  // about 801 samples x 4 bytes, and the half bit follows the address.
  int halves = 0;
  for (size_t i = 0; i < statuses.size(); ++i) {
    uint32_t addr = statuses[i] & 0xffffff;
    int half = int(statuses[i] >> 24 & 1);
    ASSERT_GE(addr, iop) << i;
    ASSERT_LT(addr, iop + 24576) << i;
    EXPECT_EQ(half, addr >= iop + 12288 ? 1 : 0) << i;
    if (i && half != int(statuses[i - 1] >> 24 & 1)) ++halves;
  }
  EXPECT_GE(halves, 2);
}

// A 1 kHz tone played on a voice through the remote calls, written to the WAV file of the mix.
TEST_F(RemoteTest, AToneReachesTheWavFile) {
  std::string wav = *root_ + "/tone.wav";
  auto run = RunOnEe([&] {
    Boot();
    // One period of 48 samples repeats exactly: 28 x 12 samples = 7 periods, looped.
    std::vector<int16_t> pcm(28 * 12);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(10000 * std::sin(2 * std::numbers::pi * double(i) / 48.0));
    adpcm::EncodeOptions o;
    o.loop = true;
    std::vector<uint8_t> blocks = adpcm::Encode(pcm.data(), pcm.size(), o);
    uint32_t iop = sceSifAllocIopHeap(uint32_t(blocks.size()));
    auto* ee_blocks = static_cast<uint8_t*>(ee::Memalign(64, uint32_t(blocks.size())));
    std::memcpy(ee_blocks, blocks.data(), blocks.size());
    SendToIop(ee_blocks, iop, uint32_t(blocks.size()));
    sceSdRemote(1, kSdrVoiceTrans, 1, sd::kTransWrite, iop, 0x6000, uint32_t(blocks.size()));
    sceSdRemote(1, kSdrVoiceTransStatus, 1, sd::kStatusWait);
    for (int core = 0; core < 2; ++core) {
      sceSdRemote(1, kSdrSetParam, sd::kMasterLeft + core, 0x3fff);
      sceSdRemote(1, kSdrSetParam, sd::kMasterRight + core, 0x3fff);
    }
    int v = sd::Voice(0, 3);
    sceSdRemote(1, kSdrSetParam, v | sd::kVoiceVolumeLeft, 0x3fff);
    sceSdRemote(1, kSdrSetParam, v | sd::kVoiceVolumeRight, 0x1000);
    sceSdRemote(1, kSdrSetParam, v | sd::kVoicePitch, 0x1000);
    sceSdRemote(1, kSdrSetParam, v | sd::kVoiceAdsr1, 0x000f);
    sceSdRemote(1, kSdrSetParam, v | sd::kVoiceAdsr2, 0x1fc0);
    sceSdRemote(1, kSdrSetAddr, sd::kVoiceAddrStart + v, 0x6000);
    ASSERT_TRUE(spu::OpenWav(wav.c_str()));
    sceSdRemote(1, kSdrSetSwitch, sd::kSwitchKeyOn | 0, 1u << 3);
    for (int f = 0; f < 40; ++f) WaitFrame();
    spu::CloseWav();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  std::ifstream in(wav, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(file.size(), 44u + 4 * 30000);
  auto u32 = [&](size_t off) { uint32_t x; std::memcpy(&x, &file[off], 4); return x; };
  auto u16 = [&](size_t off) { uint16_t x; std::memcpy(&x, &file[off], 2); return x; };
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(u16(22), 2);       // stereo
  EXPECT_EQ(u32(24), 48000u);  // 48 kHz
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(u32(40), file.size() - 44);
  size_t frames = (file.size() - 44) / 4;
  std::vector<int16_t> left(frames), right(frames);
  for (size_t i = 0; i < frames; ++i) {
    std::memcpy(&left[i], &file[44 + 4 * i], 2);
    std::memcpy(&right[i], &file[46 + 4 * i], 2);
  }
  // Half a second from 0.1 s on: 1000 periods a second, the right side at a quarter level.
  int crossings = 0, peak_l = 0, peak_r = 0;
  for (size_t i = 4801; i < 4800 + 24000; ++i) {
    if ((left[i - 1] < 0) != (left[i] < 0)) ++crossings;
    peak_l = std::max(peak_l, std::abs(int(left[i])));
    peak_r = std::max(peak_r, std::abs(int(right[i])));
  }
  EXPECT_NEAR(crossings, 1000, 4);
  EXPECT_NEAR(peak_l, 10000, 600);
  EXPECT_NEAR(double(peak_r) / peak_l, 0.25, 0.03);
}

}  // namespace
