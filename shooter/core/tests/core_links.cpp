/*
 * Gives a test program its core links: an environment registered during static initialisation
 * calls InstallCoreLinks before the first test, and a test may call it again to undo its own
 * hooks.
 */
#include "shooter/core/tests/core_links.h"

#include <gtest/gtest.h>

#include "platform/core/links.h"
#include "shooter/core/bullets.h"
#include "shooter/core/camera.h"
#include "shooter/core/cdfile.h"
#include "shooter/core/coins.h"
#include "shooter/core/core_links.h"
#include "shooter/core/hitshape.h"
#include "shooter/core/loadscene.h"
#include "shooter/core/ship.h"
#include "shooter/core/shots.h"
#include "shooter/core/sprite.h"

namespace {

class CoreLinksEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallCoreLinks(); }
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CoreLinksEnvironment);

}  // namespace

void InstallCoreLinks() {
  ShipLinks = {};
  ShotLinks = {};
  BulletLinks = {};
  HitShapeLinks = {};
  CameraLinks = {};
  LoadSceneLinks = {};
  SpriteLinks = {};
  CoinLinks = {};
  CdFileLinks = {};
  WireCoreLinks();
  // Filling comes after wiring, so that it meets only the links still empty.
  FillEmptyLinks(ShipLinks);
  FillEmptyLinks(BulletLinks);
  FillEmptyLinks(HitShapeLinks);
  FillEmptyLinks(CameraLinks);
  FillEmptyLinks(CoinLinks);
}
