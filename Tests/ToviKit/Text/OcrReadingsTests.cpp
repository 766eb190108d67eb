// The readers' workers: work nobody waits for yields to the rest.
#include "ToviKit/Text/OcrReadings.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace tovi {
namespace {

int threadNice() { return getpriority(PRIO_PROCESS, id_t(gettid())); }

TEST(OcrReadings, UtilityWorkRunsNicedOnItsOwnWorkersAndUserWorkAtTheProcesssPriority) {
  const int process = getpriority(PRIO_PROCESS, id_t(getpid()));
  const int niced = std::min(process + Background::utilityNice, 19);
  using OcrReadings::Priority;
  // Twice each, so that a worker niced once is seen to stay so, and the other pool's
  // workers to stay as they were after utility work ran.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(OcrReadings::run(threadNice, Priority::utility).result(), niced) << round;
    EXPECT_EQ(OcrReadings::run(threadNice, Priority::userInitiated).result(), process) << round;
    EXPECT_EQ(OcrReadings::run(threadNice).result(), process) << round;
  }
}

}  // namespace
}  // namespace tovi
