#include "wad/wadfile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/testenv.h"
#include "support/wadwriter.h"

TEST(MasterDirectory, FreedoomInOrder) {
  testing::internal::CaptureStdout();
  MountMainWad(FreedoomWad);
  testing::internal::GetCapturedStdout();
  int n = 0;
  for (MasterEntry* e = MasterDirectory; e; e = e->next) n++;
  EXPECT_EQ(n, 3081);
  MasterEntry* e1m1 = FindMasterEntry(MasterDirectory, "E1M1");
  ASSERT_NE(e1m1, nullptr);
  MasterEntry* things = FindMasterEntry(e1m1, "THINGS");
  ASSERT_NE(things, nullptr);
  std::vector<char> buf(things->dir.size);
  WadSeek(things->wadfile, things->dir.start);
  WadRead(things->wadfile, buf.data(), things->dir.size);
  CloseAllWads();
}
