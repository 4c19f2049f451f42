// The real Heretic IWAD's pictures as the user meets them: the sprite viewer
// and the wall texture and flat choosers, each opened on a spread of the
// IWAD's names, show the picture as a decoding of our own (straight from the
// file's bytes, in the game's palette) has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "level/texnames.h"
#include "support/heretic_iwad.h"
#include "support/rawwad.h"
#include "support/screen.h"
#include "support/testenv.h"
#include "viewers/pictures.h"
#include "wad/wadfile.h"

namespace {

// The choosers' titles are all 13 characters, so that each preview starts
// 177 pixels right of the chooser's x and 11 below its y.
constexpr int ChooserX = 40, ChooserY = 20, PreviewX = ChooserX + 177, PreviewY = ChooserY + 11;

class HereticPictures : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    REQUIRE_HERETIC_IWAD();
    MountHereticIwad();
    Enter(2);   // the editor in 256 colours: the choosers open in place
  }
  void TearDown() override {
    ForgetWallTextureNames();
    ForgetFlatNames();
    CloseAllWads();
    ScreenTest::TearDown();
  }
};

// Every n-th of the names, about count of them.
std::vector<std::string> Spread(const std::vector<std::string>& names, size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < names.size(); i += std::max<size_t>(1, names.size() / count)) out.push_back(names[i]);
  return out;
}

// The pixels of the preview at (PreviewX, PreviewY), w x h, against
// want(column, row) (-1: not part of the picture, not checked).
template <typename Want> int WrongPixels(int w, int h, Want want, const std::string& what) {
  int wrong = 0, checked = 0;
  for (int row = 0; row < h; row++)
    for (int col = 0; col < w; col++) {
      const int expected = want(col, row);
      if (expected < 0) continue;
      checked++;
      if (Pixel(PreviewX + col, PreviewY + row) != expected && wrong++ < 3)
        ADD_FAILURE() << what << ": (" << col << ", " << row << ") is " << Pixel(PreviewX + col, PreviewY + row)
                      << ", want " << expected;
    }
  EXPECT_GT(checked, 0) << what << ": nothing of the picture lies in the preview";
  return wrong;
}

}  // namespace

TEST_F(HereticPictures, SpriteViewerShowsTheIwadsSprites) {
  const RawWad raw(HereticIwadPath().c_str());
  std::vector<std::string> sprites = raw.Between("S_START", "S_END");
  ASSERT_GT(sprites.size(), 500u);
  std::sort(sprites.begin(), sprites.end());
  for (const std::string& name : Spread(sprites, 24)) {
    int width = 0, height = 0;
    const DecodedPicture picture = DecodePicture(raw, name, &width, &height);
    ASSERT_FALSE(picture.empty()) << name;
    BrowseSprites(ChooserX, ChooserY, "Sprite viewer", name.c_str());   // nothing queued: Esc after drawing
    EXPECT_TRUE(TextShown(ChooserX + 13, ChooserY + 31, name, PaletteIndexOf(15))) << name;
    EXPECT_EQ(WrongPixels(256, 128, [&](int c, int r) {
      auto it = picture.find({c, r});
      return it == picture.end() ? -1 : it->second;
    }, name), 0) << name;
  }
}

TEST_F(HereticPictures, WallTextureChooserShowsTheIwadsTextures) {
  const RawWad raw(HereticIwadPath().c_str());
  testing::internal::CaptureStdout();
  LoadWallTextureNames();
  testing::internal::GetCapturedStdout();
  ASSERT_GT(WallTextureCount, 200);
  std::vector<std::string> names(WallTextureNames + 1, WallTextureNames + WallTextureCount);   // after "-"
  int shown = 0;
  for (const std::string& texture : Spread(names, 16)) {
    int w = 0, h = 0;
    std::vector<int> canvas;
    ASSERT_TRUE(ComposeTexture(raw, texture, 256, 128, &w, &h, &canvas)) << texture;
    char name[9] = {};
    std::strncpy(name, texture.c_str(), 8);
    PickWallTexture(ChooserX, ChooserY, "Wall textures", WallTextureCount, WallTextureNames, name);
    EXPECT_EQ(WrongPixels(w, h, [&](int c, int r) { return canvas[size_t(r) * w + c]; }, texture), 0) << texture;
    shown++;
  }
  EXPECT_GE(shown, 15);
}

TEST_F(HereticPictures, FlatChooserShowsTheIwadsFlats) {
  const RawWad raw(HereticIwadPath().c_str());
  testing::internal::CaptureStdout();
  LoadFlatNames();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(size_t(FlatCount), HereticIwadNames().flats.size());
  std::vector<std::string> names(FlatNames, FlatNames + FlatCount);
  for (const std::string& flat : Spread(names, 12)) {
    const RawWad::Entry* e = raw.Find(flat);
    ASSERT_NE(e, nullptr) << flat;
    ASSERT_GE(e->size, 4096) << flat;
    char name[9] = {};
    std::strncpy(name, flat.c_str(), 8);
    PickFlat(ChooserX, ChooserY, "Choose a flat", FlatCount, FlatNames, name);
    EXPECT_EQ(WrongPixels(64, 64, [&](int c, int r) { return raw.file[size_t(e->start) + size_t(r) * 64 + c]; }, flat),
              0) << flat;
  }
}
