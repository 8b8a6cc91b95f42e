#include <gtest/gtest.h>

#include "platform/fault.h"
#include "platform/host.h"
#include "platform/host/headless/headless.h"

namespace {
// Every test starts with no fault armed and a fresh headless host, whatever the previous one left.
class FaultReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    plat::fault::Reset();
    plat::headless::Reset();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { plat::fault::Reset(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plat::InitHost(plat::HostKind::Headless);  // as the program starts its host (signals included)
  ::testing::UnitTest::GetInstance()->listeners().Append(new FaultReset);
  return RUN_ALL_TESTS();
}
