// Jobs spread over child processes: every result comes back whole and is
// given out by its job's number, whatever order the children finish in,
// and a child that ends early loses its jobs without stalling the rest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/workers.h"

namespace {

// Job n: n bytes of value n % 251, large ones beyond a pipe's buffer, so
// that children block writing while this process waits for another.
std::vector<uint8_t> Bytes(int n) { return std::vector<uint8_t>(static_cast<size_t>(n) * 4099, static_cast<uint8_t>(n % 251)); }

TEST(Workers, ResultsComeBackByJobNumberWhateverOrderTheyFinishIn) {
  const int jobs = 40;
  std::vector<int> order;
  for (int n = jobs - 1; n >= 0; n--) order.push_back(n);   // the last first
  int started = 0;
  Workers* w = StartWorkers(
      3, jobs, order, [&started] { started = 1; },
      [&started](int n) {
        if (!started) std::abort();   // `start` ran first, in the child
        if (n % 7 == 0) usleep(2000);
        return Bytes(n);
      });
  ASSERT_NE(w, nullptr);
  for (int n = 0; n < jobs; n++) {
    std::vector<uint8_t> result;
    ASSERT_TRUE(WorkerResult(w, n, &result)) << n;
    EXPECT_TRUE(result == Bytes(n)) << n;
  }
  EndWorkers(w);
  EXPECT_EQ(started, 0);   // only the children ran `start`
}

TEST(Workers, AChildThatEndsLosesItsJobOnly) {
  const int jobs = 6;
  std::vector<int> order = {0, 1, 2, 3, 4, 5};
  Workers* w = StartWorkers(
      2, jobs, order, [] {},
      [](int n) {
        if (n == 3) ::_exit(9);   // as a child killed mid-job
        return Bytes(n);
      });
  ASSERT_NE(w, nullptr);
  std::vector<uint8_t> result;
  for (int n = 0; n < 3; n++) EXPECT_TRUE(WorkerResult(w, n, &result)) << n;
  EXPECT_FALSE(WorkerResult(w, 3, &result));
  EndWorkers(w);
}

}  // namespace
