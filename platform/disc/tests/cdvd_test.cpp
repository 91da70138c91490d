#include "platform/disc/cdvd.h"

#include <gtest/gtest.h>

#include "platform/core/machine.h"
#include "platform/core/memory.h"

namespace {

TEST(Cdvd, Placeholder) {
  platform::RunConfig config;
  config.echo = false;
  auto result = platform::Run(config, [](int, char**) {
    ee::Malloc(16);
  }, "test", {});
  EXPECT_EQ(result.end, platform::RunEnd::kReturned) << result.message;
}

}  // namespace
