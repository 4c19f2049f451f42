// The real node builder and BLOCKMAP builder against the literal reference
// on the levels of the freedoom IWAD, and the validity checker over every
// level rebuilt. The reference is slow under the sanitizers, so by default
// it is compared on a representative set (small, middle-sized and the
// largest levels); ZANT_ALL_LEVELS=1 compares all 36. ZANT_NODE_STATS=1
// prints, level by level, the segs made and how far seg end points lie on
// the wrong side of a partition line above them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "level/blockmap.h"
#include "level/level.h"
#include "level/nodes.h"
#include "platform/headless.h"
#include "services/settings.h"
#include "support/bsp_check.h"
#include "support/level_arrays.h"
#include "support/reference_nodes.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {

struct FreedoomLevels : ::testing::Test {
  static void SetUpTestSuite() {
    UseHeadlessBackend();
    MountMainWad(FreedoomWad);
  }
  static void TearDownTestSuite() { CloseAllWads(); }
  void TearDown() override {
    ReleaseNodeBuilderOutput();
    ForgetLevel();
  }
};

bool AllLevels() {
  const char* all = std::getenv("ZANT_ALL_LEVELS");
  return all && *all && std::string(all) != "0";
}

bool ReportStats() {
  const char* stats = std::getenv("ZANT_NODE_STATS");
  return stats && *stats && std::string(stats) != "0";
}

bool Representative(int e, int m) {
  return (e == 1 && m == 1) || (e == 1 && m == 5) || (e == 2 && m == 8) || (e == 3 && m == 2) ||
         (e == 4 && m == 7);
}

TEST_F(FreedoomLevels, RebuiltNodesAreValidAndMatchTheReference) {
  splitfactor = 8;
  WrongSides total;
  size_t totalSegs = 0;
  for (int e = 1; e <= 4; e++) {
    for (int m = 1; m <= 9; m++) {
      SCOPED_TRACE(testing::Message() << "E" << e << "M" << m);
      LoadLevel(e, m);
      std::vector<Vertex> original = SnapshotVertexes();
      ReferenceNodes fast = BuildRealNodes();
      WrongSides sides;
      std::vector<std::string> problems = CheckBsp(fast, &sides);
      EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
      if (ReportStats()) {
        std::printf("E%dM%d: %zu segs, %zu nodes; wrong side: %d segs, %d by more than 2 units, worst %.2f\n", e,
                    m, fast.segs.size() / 12, fast.nodes.size() / 28, sides.segs, sides.over2, sides.worst);
        totalSegs += fast.segs.size() / 12;
        total.segs += sides.segs;
        total.over2 += sides.over2;
        total.worst = std::max(total.worst, sides.worst);
      }
      if (AllLevels() || Representative(e, m)) {
        const std::vector<Vertex> fastVertexes = SnapshotVertexes();
        EXPECT_EQ(DifferenceFromReference(fast, fastVertexes, original), "");
      }
      ForgetLevel();
    }
  }
  if (ReportStats())
    std::printf("All: %zu segs; wrong side: %d segs, %d by more than 2 units, worst %.2f\n", totalSegs, total.segs,
                total.over2, total.worst);
}

TEST_F(FreedoomLevels, BlockmapsMatchTheReference) {
  for (int e = 1; e <= 4; e++) {
    for (int m = 1; m <= 9; m++) {
      if (!AllLevels() && !Representative(e, m) && m != 3) continue;
      SCOPED_TRACE(testing::Message() << "E" << e << "M" << m);
      LoadLevel(e, m);
      SetBoundsFromVertexes();
      EXPECT_TRUE(BlockmapFits());
      std::vector<uint8_t> real = BuildRealBlockmap();
      EXPECT_EQ(real, BuildReferenceBlockmap());
      ForgetLevel();
    }
  }
}

}  // namespace
