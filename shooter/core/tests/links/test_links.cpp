/*
 * Resets the core's link tables to one known state, before the tests and on request: cleared,
 * wired to their providers, then filled where still empty.
 */
#include "shooter/core/tests/links/test_links.h"

#include <gtest/gtest.h>

#include "platform/core/links.h"
#include "shooter/core/ship/bullets.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/startup/core_links.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/draw/sprite.h"

namespace {

class CoreLinksEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallCoreLinks(); }
};

// Static initialisation registers this before the tests run; googletest then owns and deletes the
// object.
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
  // Filling comes after wiring, because it acts on the slots that wiring left empty.
  FillEmptyLinks(ShipLinks);
  FillEmptyLinks(BulletLinks);
  FillEmptyLinks(HitShapeLinks);
  FillEmptyLinks(CameraLinks);
  FillEmptyLinks(CoinLinks);
}
