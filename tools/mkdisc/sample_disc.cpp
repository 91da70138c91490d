/*
 * Builds the whole disc as one tree in memory. BuildSampleDisc makes an empty tree and hands it to
 * each part in DiscParts, and a part's function passes it on to the modules that write the files.
 * A module reaches the disc through a call in one of these functions.
 */
#include "tools/mkdisc/sample_disc.h"

#include "tools/mkdisc/boss_packs.h"
#include "tools/mkdisc/boss_packs2.h"
#include "tools/mkdisc/base_packs.h"
#include "tools/mkdisc/kind_packs.h"
#include "tools/mkdisc/racer_card.h"
#include "tools/mkdisc/racer_cars.h"
#include "tools/mkdisc/racer_courses.h"
#include "tools/mkdisc/racer_files.h"
#include "tools/mkdisc/racer_frontend.h"
#include "tools/mkdisc/racer_mapobj.h"
#include "tools/mkdisc/racer_movie.h"
#include "tools/mkdisc/racer_pit.h"
#include "tools/mkdisc/racer_signal.h"
#include "tools/mkdisc/shooter_common.h"
#include "tools/mkdisc/shooter_images.h"
#include "tools/mkdisc/shooter_modules.h"
#include "tools/mkdisc/shooter_packs.h"
#include "tools/mkdisc/shooter_sound.h"
#include "tools/mkdisc/shooter_stages.h"
#include "tools/mkdisc/shooter_shop.h"
#include "tools/mkdisc/shooter_title.h"

namespace mkdisc {

void AddShooterFiles(DiscTree* tree) {
  AddShooterModules(tree);
  AddShooterImages(tree);
  AddShooterSound(tree);
  AddShooterPacks(tree);
  AddShooterStages(tree);
  AddKindPacks(tree);
  AddBasePacks(tree);
  AddShooterCommonAssets(tree);
  AddShooterTitle(tree);
  AddBossPacks(tree);
  AddBoss2Packs(tree);
  AddShooterShop(tree);
}

void AddRacerFiles(DiscTree* tree) {
  AddRacerBootFiles(tree);
  AddRacerMovie(tree);
  AddRacerCardPack(tree);
  AddRacerCourses(tree);
  AddRacerCars(tree);
  AddRacerSignal(tree);
  AddRacerFrontEnd(tree);
  AddRacerMapObj(tree);
  AddRacerPit(tree);
}

const std::vector<DiscPart>& DiscParts() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<DiscPart> parts = {
      {"shooter", AddShooterFiles},
      {"racer", AddRacerFiles},
  };
  return parts;
}

DiscTree BuildSampleDisc() {
  DiscTree tree;
  // The parts share one tree, so the racer's modules receive it with the shooter's files already
  // added.
  for (const DiscPart& part : DiscParts()) part.add(&tree);
  return tree;
}

}  // namespace mkdisc
