// Motion players and hierarchy posing: frame advance in every mode, the short-way angle
// interpolation, binding MTB1 and MTB2 files, and a posed three-node tree against matrices
// worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/core/world/motion.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"

namespace {

class MotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    nlVu0LoadTrigConsts();
    nlMatInitStacks(nullptr, 64);
    FrequencySetting = 1;
    platform::SetConsoleEcho(false);
    platform::ClearConsoleLog();
  }
  // A copy of `bytes` in emulated memory (a tracked block), entered in the motion table.
  int Load(const std::vector<uint8_t>& bytes) {
    void* block = MyMalloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return AddMotionFile(block, uint32_t(bytes.size()), "TEST.MTB");
  }
  static motionfile::Motion Simple(int frames, int nodes) {
    motionfile::Motion m;
    m.nodes = nodes;
    for (int f = 0; f < frames; ++f) {
      std::vector<motionfile::Key> keys;
      for (int n = 0; n < nodes; ++n) keys.push_back({int16_t(f), int16_t(n), 0});
      m.frames.push_back(keys);
      m.translation.push_back({float(f), 0, 0});
    }
    return m;
  }
};

struct AdvanceCase {
  const char* name;
  uint32_t flags;
  float frame, speed, expectFrame;
  bool expectEnd;
};

TEST_F(MotionTest, AdvanceForwardBackHoldWrapPausedSpeed) {
  const uint32_t kBack = kMotionBackwards;
  const AdvanceCase cases[] = {
      {"forward", 0, 3.0f, 1.0f, 4.0f, false},
      {"forward speed 1.2", 0, 0.0f, 1.2f, 1.2f, false},
      {"forward wraps past the end", 0, 9.5f, 1.0f, 0.5f, true},
      {"forward to exactly the count wraps to 0", 0, 9.0f, 1.0f, 0.0f, true},
      {"hold stops on the last frame", kMotionHold, 8.5f, 1.0f, 9.0f, true},
      {"hold stays on the last frame", kMotionHold, 9.0f, 1.0f, 9.0f, true},
      {"hold before the last frame", kMotionHold, 7.0f, 1.0f, 8.0f, false},
      {"paused", kMotionPaused, 3.0f, 1.0f, 3.0f, false},
      {"paused backwards", kMotionPaused | kBack, 3.0f, 1.0f, 3.0f, false},
      {"backwards", kBack, 3.0f, 1.0f, 2.0f, false},
      {"backwards wraps below 0", kBack, 0.5f, 1.0f, 9.5f, true},
      {"backwards reaching exactly 0", kBack, 1.0f, 1.0f, 0.0f, true},
      {"backwards hold stops on 0", kBack | kMotionHold, 0.5f, 1.0f, 0.0f, true},
  };
  for (const AdvanceCase& c : cases) {
    MotionPlayer p{};
    p.frameCount = 10;
    p.flags = c.flags;
    p.frame = c.frame;
    p.speed = c.speed;
    AdvanceMotion(&p);
    EXPECT_FLOAT_EQ(p.frame, c.expectFrame) << c.name;
    EXPECT_EQ((p.flags & kMotionEnd) != 0, c.expectEnd) << c.name;
  }
}

TEST_F(MotionTest, WrapMarkFollowsTheIntegerFrame) {
  struct Case {
    uint32_t flags;
    float frame;
    bool wrap;
  } cases[] = {{0, 9.2f, true}, {0, 8.9f, false}, {0, 9.0f, true},
               {kMotionBackwards, 0.7f, true}, {kMotionBackwards, 1.0f, false}};
  for (const Case& c : cases) {
    MotionPlayer p{};
    p.frameCount = 10;
    p.flags = c.flags | (c.wrap ? 0u : uint32_t(kMotionWrap));
    p.frame = c.frame;
    MarkMotionWrap(&p);
    EXPECT_EQ((p.flags & kMotionWrap) != 0, c.wrap) << c.frame;
  }
}

TEST_F(MotionTest, HoldEndFlagLastsUntilTheNextAnimate) {
  int table = Load(motionfile::WriteMtb2({Simple(3, 1)}));
  MotionPlayer p{};
  InitMotionPlayer(&p, table, 0);
  p.flags |= kMotionHold;
  HierarchyNode* root = static_cast<HierarchyNode*>(ee::Memalign(16, sizeof(HierarchyNode)));
  *root = HierarchyNode{};
  AnimateHierarchy(&p, root);  // 0 -> 1
  EXPECT_FALSE(p.flags & kMotionEnd);
  AnimateHierarchy(&p, root);  // 1 -> 2 = count - 1: held, end reached
  EXPECT_FLOAT_EQ(p.frame, 2.0f);
  EXPECT_TRUE(p.flags & kMotionEnd);
  AnimateHierarchy(&p, root);  // cleared before the advance, which sets it again
  EXPECT_TRUE(p.flags & kMotionEnd);
  p.flags |= kMotionSkip;
  p.flags &= ~uint32_t(kMotionEnd);
  AnimateHierarchy(&p, root);  // skipped: nothing changes
  EXPECT_FALSE(p.flags & kMotionEnd);
  EXPECT_FLOAT_EQ(p.frame, 2.0f);
}

TEST_F(MotionTest, LerpAngleTakesTheShortWay) {
  struct Case {
    int a, b;
    float t;
    int expect;
  } cases[] = {
      {-4096, 4096, 0.5f, 0},            // through 0, not -32768
      {0x7000, -0x7000, 0.5f, 0x8000},   // through the half turn
      {0, 0x4000, 0.25f, 0x1000},
      {0x100, 0, 0.5f, 0x80},
      {0, 3, 0.5f, 1},                   // truncated
      {0, -3, 0.5f, -1},                 // truncated towards 0
      {-0x2000, 0x5000, 0.5f, 0x1800},
  };
  for (const Case& c : cases) EXPECT_EQ(LerpAngle16(c.a, c.b, c.t), c.expect) << c.a << " " << c.b;
}

TEST_F(MotionTest, PackedNormals) {
  EXPECT_EQ(PackNormal(1.0f, -1.0f, 0.5f), 0x3f817fu);
  EXPECT_EQ(PackNormal(2.0f, -2.0f, 0.0f), 0x00807fu);  // clamped to 127 and -128
  float v[3];
  UnpackNormal(0x3f817f, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[1], -1.0f);
  EXPECT_FLOAT_EQ(v[2], 63.0f / 127.0f);
}

TEST_F(MotionTest, BindReadsBothFormatsAndSpeedFollowsTheFrequency) {
  int mtb1 = Load(motionfile::WriteMtb1({Simple(4, 2), Simple(7, 3)}));
  int mtb2 = Load(motionfile::WriteMtb2({Simple(5, 2), Simple(6, 1)}));
  EXPECT_EQ(mtb1, 0);
  EXPECT_EQ(mtb2, 1);
  MotionPlayer p{};
  BindMotion(&p, mtb1, 1, 0);
  EXPECT_EQ(p.motion, 1);
  EXPECT_EQ(p.frameCount, 7);
  EXPECT_EQ(p.nodesPerFrame, 3);
  EXPECT_FLOAT_EQ(p.frame, 0.0f);
  EXPECT_FLOAT_EQ(p.speed, 1.0f);
  ASSERT_TRUE(p.keys);
  EXPECT_EQ(p.keys[(2 * 3 + 2) * 3 + 1], 2);  // frame 2, node 2: its y key is the node number
  EXPECT_EQ(p.keys[(2 * 3 + 2) * 3], 2);      // and its x key the frame number
  ASSERT_TRUE(p.translations);
  EXPECT_FLOAT_EQ(p.translations[3 * 5], 5.0f);  // frame 5 x

  FrequencySetting = 0;
  BindMotion(&p, mtb2, 1, 1);
  EXPECT_EQ(p.frameCount, 6);
  EXPECT_FLOAT_EQ(p.frame, 5.0f);
  EXPECT_TRUE(p.flags & kMotionBackwards);
  EXPECT_FALSE(p.translations);
  EXPECT_FLOAT_EQ(p.speed, 1.2f);
  BindMotion(&p, mtb2, 0, 0);
  EXPECT_FALSE(p.flags & kMotionBackwards);

  // A created player runs at 1.0 whatever the frequency.
  MotionPlayer* made = CreateMotionPlayer(mtb2, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(made->speed, 1.0f);
  EXPECT_EQ(made->frameCount, 5);
  FreeMotionPlayer(made);
}

TEST_F(MotionTest, BindRefusesWhatIsNotAMotion) {
  std::vector<uint8_t> bogus = motionfile::WriteMtb2({Simple(5, 2)});
  std::memcpy(bogus.data(), "MTB3", 4);
  motionfile::Motion empty = Simple(2, 2);
  empty.framesOverride = 0;
  int bad = Load(bogus);
  int none = Load(motionfile::WriteMtb2({empty}));
  MotionPlayer p{};
  p.frame = 2.5f;
  p.frameCount = 9;
  p.speed = 3.0f;
  MotionPlayer before = p;
  for (int table : {bad, none, 40, -1, 99}) {
    BindMotion(&p, table, 0, 0);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << table;
  }
  EXPECT_NE(platform::ConsoleLog().find("not a motion file"), std::string::npos);
}

// A motion file carries no size of its own: counts and offsets that reach past the block it was
// loaded into stop the program with the file's name before any key is read.
TEST_F(MotionTest, BindStopsAtAMotionPastItsFile) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int motion;
  };
  motionfile::Motion longer = Simple(2, 2);
  longer.framesOverride = 1000;
  motionfile::Motion wider = Simple(2, 2);
  wider.nodesOverride = 0x7fffffff;
  std::vector<uint8_t> cut = motionfile::WriteMtb1({Simple(4, 3)});
  cut.resize(cut.size() - 8);
  std::vector<uint8_t> far = motionfile::WriteMtb2({Simple(2, 2)});
  far[16] = 0xf0;
  far[17] = 0xff;
  far[18] = 0xff;
  const Case cases[] = {
      {"frame count past the keys", motionfile::WriteMtb2({longer}), 0},
      {"node count past the keys", motionfile::WriteMtb2({wider}), 0},
      {"translations cut off", cut, 0},
      {"key block offset past the file", far, 0},
      {"motion entry past the file", motionfile::WriteMtb2({Simple(2, 2)}), 5000},
      {"magic of a file too short", std::vector<uint8_t>(2, 'M'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int table = Load(c.bytes);
    MotionPlayer p{};
    EXPECT_EXIT(BindMotion(&p, table, c.motion, 0), ::testing::ExitedWithCode(platform::kHaltExitCode),
                "BindMotion: motion [0-9]+ of TEST.MTB runs past the end of the file");
  }
}

TEST_F(MotionTest, FreeStageMotionsKeepsTheShip) {
  for (int i = 0; i < 6; ++i) Load(motionfile::WriteMtb2({Simple(2, 1)}));
  void* ship[3] = {MotionTable[0], MotionTable[1], MotionTable[2]};
  FreeStageMotions();
  EXPECT_EQ(MotionTableCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(MotionTable[i], ship[i]);
  for (int i = 3; i < kMotionTableSize; ++i) EXPECT_EQ(MotionTable[i], nullptr);
  EXPECT_EQ(AddMotionFile(ship[0], 16, "SHIP.MTB"), 3);
}

// ---- Posing -------------------------------------------------------------------------------

class PoseTest : public MotionTest {
 protected:
  // root -> child n1, whose sibling n2 is the root's second child. Keys per frame in visiting
  // order (root, n1, n2); frame 0 and frame 1 average to: root 0x4000 about z with translation
  // (100, 0, 0), n1 0x4000 about y, n2 0x4000 about x.
  void SetUp() override {
    MotionTest::SetUp();
    motionfile::Motion m;
    m.nodes = 3;
    m.frames = {{{0, 0, 0x3000}, {0, 0x2000, 0}, {0x4000, 0, 0}},
                {{0, 0, 0x5000}, {0, 0x6000, 0}, {0x4000, 0, 0}}};
    m.translation = {{90, 0, 0}, {110, 0, 0}};
    table_ = Load(motionfile::WriteMtb1({m}));
    std::vector<hierarchyfile::Node> nodes(3);
    nodes[0].child = 1;
    nodes[1].rest[0] = 10;
    nodes[1].sibling = 2;
    nodes[2].rest[1] = 5;
    std::vector<uint8_t> bytes = hierarchyfile::Write(nodes);
    file_ = MyMalloc(bytes.size());
    std::memcpy(file_, bytes.data(), bytes.size());
    models_ = MyMalloc(64);
    root_ = static_cast<HierarchyNode*>(file_);
    RelocateHierarchy(root_, file_, uint32_t(bytes.size()), models_, 64, "H_TEST.BIN");
  }
  void ExpectWorld(const HierarchyNode* node, const float (&rows)[4][4], const char* what) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(node->world.m[r][c], rows[r][c], 1e-3) << what << " row " << r << " col " << c;
  }
  void ExpectTree() {
    HierarchyNode* n1 = root_->child.get();
    ASSERT_NE(n1, nullptr);
    HierarchyNode* n2 = n1->sibling.get();
    ASSERT_NE(n2, nullptr);
    // Rows are the images of the x, y and z axes, then of the origin.
    const float root[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {100, 0, 0, 1}};
    const float w1[4][4] = {{0, 0, -1, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {100, 10, 0, 1}};
    const float w2[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {95, 0, 0, 1}};
    ExpectWorld(root_, root, "root");
    ExpectWorld(n1, w1, "n1");
    ExpectWorld(n2, w2, "n2");
  }
  int table_ = -1;
  void* file_ = nullptr;
  void* models_ = nullptr;
  HierarchyNode* root_ = nullptr;
};

TEST_F(PoseTest, RelocationMakesPointers) {
  uint32_t base = ee::AddrOf(file_);
  EXPECT_EQ(root_->child.addr(), base + 0x280);
  EXPECT_EQ(root_->child->sibling.addr(), base + 0x500);
  EXPECT_FALSE(root_->sibling);
  EXPECT_EQ(root_->model.addr(), ee::AddrOf(models_));
  EXPECT_FALSE(root_->child->linkSource);
}

TEST_F(PoseTest, ThreeNodesBetweenTwoFrames) {
  MotionPlayer p{};
  InitMotionPlayer(&p, table_, 0);
  p.frame = 0.5f;
  TavMatrix before;
  nlMatGet(&before);
  AnimateHierarchy(&p, root_);
  ExpectTree();
  EXPECT_FLOAT_EQ(p.frame, 1.5f);
  TavMatrix after;
  nlMatGet(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);  // the pose leaves the matrix as it was
}

TEST_F(PoseTest, LoopingMotionInterpolatesTowardsFrameZero) {
  // At frame count - 0.5 the last key and key 0 average to the same pose.
  MotionPlayer p{};
  InitMotionPlayer(&p, table_, 0);
  p.frame = 1.5f;
  AnimateHierarchy(&p, root_);
  ExpectTree();
  EXPECT_FLOAT_EQ(p.frame, 0.5f);
}

TEST_F(PoseTest, RootPositionAndRotationComeFirst) {
  MotionPlayer p{};
  InitMotionPlayer(&p, table_, 0);
  p.frame = 0.5f;
  p.flags |= kMotionNoTranslation;
  p.rootPosition[0] = 100;  // the rest translation of the root is 0
  PoseHierarchy(&p, root_);
  ExpectTree();
}

TEST_F(PoseTest, ACycleStopsTheWalk) {
  // A tree whose node is its own sibling is taken for a damaged file: the walk stops with a
  // message and the matrix stack stays balanced.
  HierarchyNode* n1 = root_->child.get();
  n1->sibling = ee::Ptr<HierarchyNode>(n1);
  MotionPlayer p{};
  InitMotionPlayer(&p, table_, 0);
  TavMatrix before;
  nlMatGet(&before);
  PoseHierarchy(&p, root_);
  EXPECT_NE(platform::ConsoleLog().find("PoseHierarchy: more than 1024 nodes"), std::string::npos);
  TavMatrix after;
  nlMatGet(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(g_tavMatStacks[0].depth, 0);
}

// A child, sibling or model offset outside its block stops relocation with the file's name
// instead of pointing a node into other data.
TEST_F(MotionTest, RelocationStopsAtAnOffsetOutsideItsBlock) {
  struct Case {
    const char* what;
    int field;        // byte offset in the root node
    uint32_t value;
    const char* message;
  };
  const Case cases[] = {
      {"child past the end", 0x2c, 0x280, "a node at offset 00000280 lies outside the file"},
      {"sibling far away", 0x30, 0xfffffff0u, "a node at offset fffffff0 lies outside the file"},
      {"model past the models", 0x04, 64, "model offset 00000040 lies outside the models"},
      {"model running past the models", 0x04, 16,
       "the model at offset 00000010 is damaged: its 64 bytes run past the block's 48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = hierarchyfile::Write(std::vector<hierarchyfile::Node>(1));
    std::memcpy(bytes.data() + c.field, &c.value, 4);
    void* file = MyMalloc(bytes.size());
    std::memcpy(file, bytes.data(), bytes.size());
    auto* models = static_cast<uint8_t*>(MyMalloc(64));
    const uint32_t head[] = {kTavObjMagic, 64};  // an object at 16 of 64 bytes ends past them
    std::memset(models, 0, 64);
    std::memcpy(models + 16, head, sizeof head);
    EXPECT_EXIT(RelocateHierarchy(static_cast<HierarchyNode*>(file), file, uint32_t(bytes.size()),
                                  models, 64, "H_TEST.BIN"),
                ::testing::ExitedWithCode(platform::kHaltExitCode), std::string("H_TEST.BIN: ") + c.message);
  }
}

TEST_F(PoseTest, VertexLinksJoinNeighbours) {
  // Node n1 sits at (10, 0, 0); its link source n2 at (0, 5, 0) turned a quarter about z. The
  // source vertex (1, 0, 0) lies at (0, 6, 0) in the world, which is (-10, 6, 0) in n1's space.
  HierarchyNode* n1 = root_->child.get();
  HierarchyNode* n2 = n1->sibling.get();
  nlMatIdentity();
  nlMatTranslate(10, 0, 0);
  nlMatGet(&n1->world);
  nlMatIdentity();
  nlMatTranslate(0, 5, 0);
  nlMatRotZ(0x4000);
  nlMatGet(&n2->world);
  nlMatIdentity();
  auto* srcModel = static_cast<uint8_t*>(MyMalloc(64));
  auto* dstModel = static_cast<uint8_t*>(MyMalloc(64));
  std::memset(dstModel, 0, 64);
  // Both models are objects of 64 bytes: the links must reach inside them.
  const uint32_t head[] = {kTavObjMagic, 64};
  std::memcpy(srcModel, head, sizeof head);
  std::memcpy(dstModel, head, sizeof head);
  const float vertex[3] = {1, 0, 0};
  std::memcpy(srcModel + 16, vertex, sizeof vertex);
  uint32_t normal = PackNormal(1, 0, 0);
  std::memcpy(srcModel + 32, &normal, 4);
  n2->model = ee::Ptr<uint8_t>(srcModel);
  n1->model = ee::Ptr<uint8_t>(dstModel);
  n1->linkSource = ee::Ptr<HierarchyNode>(n2);
  n1->linkCount = 40;  // more than the arrays hold: taken as 32
  for (int i = 0; i < kHierarchyLinks; ++i) {
    n1->linkSourceVertex[i] = 16;
    n1->linkDestVertex[i] = 48;
    n1->linkSourceNormal[i] = 32;
    n1->linkDestNormal[i] = 60;
  }
  ApplyVertexLinks(n1);
  float out[3];
  std::memcpy(out, dstModel + 48, sizeof out);
  uint32_t xBits;
  std::memcpy(&xBits, dstModel + 48, 4);
  EXPECT_EQ(xBits & 1u, 1u);  // the mark in bit 0 of the first word
  EXPECT_NEAR(out[0], -10.0f, 1e-4);
  EXPECT_NEAR(out[1], 6.0f, 1e-4);
  EXPECT_NEAR(out[2], 0.0f, 1e-4);
  uint32_t n;
  std::memcpy(&n, dstModel + 60, 4);
  EXPECT_EQ(n, PackNormal(0, 1, 0));
  TavMatrix current;
  nlMatGet(&current);
  EXPECT_FLOAT_EQ(current.m[3][0], 0.0f);  // the identity set before is back
  EXPECT_FLOAT_EQ(current.m[0][0], 1.0f);
}

using PoseDeath = PoseTest;

// A link offset from the file that reaches outside either model stops the program before
// anything is written.
TEST_F(PoseDeath, VertexLinksOutsideTheirModelsHalt) {
  HierarchyNode* n1 = root_->child.get();
  HierarchyNode* n2 = n1->sibling.get();
  const uint32_t head[] = {kTavObjMagic, 64};
  auto* srcModel = static_cast<uint8_t*>(MyMalloc(64));
  auto* dstModel = static_cast<uint8_t*>(MyMalloc(64));
  for (uint8_t* m : {srcModel, dstModel}) {
    std::memset(m, 0, 64);
    std::memcpy(m, head, sizeof head);
  }
  n2->model = ee::Ptr<uint8_t>(srcModel);
  n1->model = ee::Ptr<uint8_t>(dstModel);
  n1->linkSource = ee::Ptr<HierarchyNode>(n2);
  n1->linkCount = 1;
  struct Case {
    const char* what;
    uint32_t* field;
    uint32_t value;
  };
  const Case cases[] = {
      {"source vertex", &n1->linkSourceVertex[0], 53},
      {"source normal", &n1->linkSourceNormal[0], 61},
      {"destination vertex", &n1->linkDestVertex[0], 0xfffffff8u},
      {"destination normal", &n1->linkDestNormal[0], 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    n1->linkSourceVertex[0] = n1->linkDestVertex[0] = 16;
    n1->linkSourceNormal[0] = n1->linkDestNormal[0] = 32;
    *c.field = c.value;
    EXPECT_EXIT(ApplyVertexLinks(n1), ::testing::ExitedWithCode(platform::kHaltExitCode),
                "ApplyVertexLinks: link 0 reaches outside its models \\(64 and 64 bytes\\)");
  }
  // A model that is no object has no room for links.
  std::memset(dstModel, 0, 8);
  n1->linkSourceVertex[0] = n1->linkDestVertex[0] = 16;
  n1->linkSourceNormal[0] = n1->linkDestNormal[0] = 32;
  EXPECT_EXIT(ApplyVertexLinks(n1), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "\\(64 and 0 bytes\\)");
}

}  // namespace
