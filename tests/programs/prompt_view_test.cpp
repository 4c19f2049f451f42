// The prompt's View command: the sprite viewer in graphics mode, back to
// the text screen afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "toolkit/graphics.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "platform/headless.h"
#include "programs/prompt.h"
#include "services/settings.h"
#include "support/testenv.h"
#include "wad/wadfile.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

}  // namespace

TEST(PromptView, ViewRunsTheSpriteViewerFromTheGivenNameAndReturnsToText) {
  UseHeadlessBackend();
  ResetGraphicsState();
  HeadlessClearInput();
  MousePresent = 0;
  ScratchDir dir;
  MountMainWadQuietly(FreedoomWad);
  video = 0;   // the 16-colour editor mode: the viewer switches to 256 colours and back

  // The prompt upper-cases the line, so "possa1" starts at POSSA1, which
  // Enter takes at once. A name that is no sprite cannot be taken: Enter
  // beeps and Esc leaves. A key left over would show the viewer started
  // elsewhere.
  std::ofstream(dir.File("input.txt")) << "v possa1\nview nosuch\nv\nq\n";
  HeadlessPushKey(keys::Enter);
  HeadlessPushKey(keys::Enter);
  HeadlessPushKey(keys::Esc);
  HeadlessPushKey(keys::Down);   // the first sprite, then the second
  HeadlessPushKey(keys::Enter);
  ASSERT_NE(std::freopen(dir.File("input.txt").c_str(), "r", stdin), nullptr);
  testing::internal::CaptureStdout();
  CommandPrompt();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);

  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(Count(out, "Switching to graphics mode...\n"), 3u) << out;
  EXPECT_EQ(out.find("Not available"), std::string::npos) << out;
  EXPECT_EQ(ScreenMode, 0);
  CloseAllWads();
  ResetGraphicsState();
  ResetSettings();
}
