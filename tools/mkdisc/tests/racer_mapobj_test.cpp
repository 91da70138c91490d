// The sample disc's course-object pack: every model the courses' object lists name, once, each
// a model of its own that the model reader takes, the swaying and walking ones with their nodes
// and keys.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "racer/frontend/mCF_PackLoad.h"
#include "racer/race/model_data.h"
#include "tools/mkdisc/racer_mapobj.h"

namespace {

TEST(SampleDiscRacerMapObj, EveryListedModelIsInThePackOnceAndReads) {
  std::set<std::string> listed;
  for (int32_t course = 0; course < kCourseCount; ++course)
    for (const char* const* n = kMapObjModels[course]; *n; ++n) listed.insert(*n);
  const std::vector<std::string> names = mkdisc::RacerMapObjNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), listed);
  EXPECT_EQ(names.size(), listed.size()) << "each once";
  std::set<std::vector<uint8_t>> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> model = mkdisc::RacerMapObjModel(name);
    ASSERT_FALSE(model.empty());
    EXPECT_TRUE(seen.insert(model).second) << "a shape of its own";
    davmodel::Parse p;
    ASSERT_EQ(davmodel::ParseModel(model.data(), uint32_t(model.size()), &p), 0);
    EXPECT_GT(davmodel::GetGeometry(p, 0).vertexCount, 11u);
    const bool moves = name == "yashi.bin" || name == "cow.bin";
    EXPECT_EQ(p.hasHrchy && p.hasAnime && p.hasSkin, moves);
  }
  EXPECT_TRUE(mkdisc::RacerMapObjModel("nothing.bin").empty());
}

}  // namespace
