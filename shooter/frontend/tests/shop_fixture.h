// A shop visit on the render machine: the shelf opened for NORMAL play with a screen mapping in
// which a cursor at (x, y) projects to frame x and field line y / 2 (so the cursor over a label
// is easy to place), the sounds heard into a list, and the pads written directly.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/world/camera.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/equip_menu.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/shop.h"
#include "shooter/frontend/shop_items.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlview.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "shooter/data/image_tables.h"
#include "shooter/data/shop_tables.h"
#include "tools/image/image_writer.h"

namespace shoptest {

inline std::vector<int> g_sounds;

constexpr uint32_t kSoldRed = 0x0000f8, kEngineBlue = 0xf80000, kOtherGreen = 0x00f800;

inline tavw::Image Filled(int log2Size, uint32_t abgr) {
  tavw::Image img;
  img.format = 2;
  img.log2Width = img.log2Height = int16_t(log2Size);
  img.pixels.assign(size_t(1) << (2 * log2Size), abgr);
  return img;
}

class Visit : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    g_sounds.clear();
    ShopLinks.playSe = [](int number, int) { g_sounds.push_back(number); };
    ResetShopItems();
    for (ShopListEntry& e : ShopList) e = ShopListEntry{};
    FrameRate = 60;
    PlayMode = kNormalPlay;
    StageIndex = 1;
    GameState = kShop;
    PauseState = 0;
    GameSave.settings.inflation = 0;
    GameSave.LabPurchaseMask = 0;
    BalloonVisits = 0;
    Ship = ShipRecord{};
    Ship.weapon2 = 6;
    Lives = 3;
    Money = 3000;
    ShopRushVisited = 0;
    CurrentCamera = 0;
    CameraRecords[0] = CameraRecord{};
    CameraRecords[0].up[1] = 1.0f;
    GamePads[0] = PadRecord{};
  }
  void TearDown() override {
    ShopLinks = {};
    Scene::TearDown();
  }

  // The font's lower texture transparent (no glyphs), its upper one red (the sold mark); the
  // label window blue in the engines' quarter (the upper right) and green elsewhere.
  void UploadPictures() {
    UploadImage(tavtest::kTexBase,
                Place(imagefile::Write(FontImageTable, {Filled(8, 0), Filled(8, 0xff000000u | kSoldRed)})),
                FontImageTable);
    tavw::Image label = Filled(7, 0xff000000u | kOtherGreen);
    for (int y = 0; y < 64; ++y)
      for (int x = 64; x < 128; ++x) label.pixels[size_t(y) * 128 + size_t(x)] = 0xff000000u | kEngineBlue;
    UploadImage(tavtest::kTexBase + 0x40000, Place(imagefile::Write(ShopLabelImageTable, {label})),
                ShopLabelImageTable);
  }
  // The frame's pixel at screen point (x, y) of the 640 x 448 frame.
  uint32_t At(float x, float y) { return Pixel(0, int(x), int(y / 2)) & 0xffffff; }
  // OpenShop, then the shopping state.
  void Open() {
    OpenShop();
    ShopState = kShopShopping;
  }
  // The test's screen mapping (the scene's camera leaves its own on the stack).
  static void MapScreen() {
    nlMatSelectStack(1);
    nlMatIdentity();
    g_tavCamera = nlMatIdentityValue();
    g_tavCamera.m[1][1] = 0.5f;
    g_tavViewport.offsetX = g_tavViewport.offsetY = 0.0f;
  }
  // One shopping frame with `pressed` newly pressed and the cursor over shelf entry k's label.
  void PressOver(int k, uint16_t pressed = kPadCircle) {
    const ShopListEntry& e = ShopList[k];
    ShopCursor[0] = ShelfOffset + e.labelX + 16.0f;
    ShopCursor[1] = 2.0f * (e.labelY / 2.0f - 15.5f);
    ShopCursor[2] = 200.0f;
    GamePads[0].pressed = pressed;
    MapScreen();
    UpdateShop();
    GamePads[0].pressed = 0;
  }
  // The shelf entry of item `id` (fails the test when it is not on the shelf).
  int EntryOf(int id) {
    for (int k = 0; k < kShopItems && ShopList[k].row != nullptr; ++k)
      if (int(ShopList[k].row->id) == id) return k;
    ADD_FAILURE() << "item " << id << " is not on the shelf";
    return 0;
  }
  int ShelfSize() {
    int n = 0;
    while (n < kShopItems && ShopList[n].row != nullptr) ++n;
    return n;
  }
};

}  // namespace shoptest
