#include "dialogs/preferences.h"

#include <cstdio>
#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"
#include "level/texnames.h"
#include "services/settings.h"
#include "viewers/pictures.h"

namespace {

constexpr int ItemBytes = 80;
constexpr int NameBytes = 9;   // 8 characters and a terminator
constexpr int MinHeight = -512, MaxHeight = 511;
constexpr int EscapedNumber = -32767;

// The chooser starts at the Setting's name and writes its answer into the
// Setting only when the user chose one: an empty answer means Escape. The
// texture Settings have room for 8 characters and a terminator.
void ChooseWall(int x, int y, char* setting) {
  char name[NameBytes] = {};
  std::strncpy(name, setting, NameBytes - 1);
  PickWallTexture(x, y, "Choose a wall texture", WallTextureCount, WallTextureNames, name);
  if (name[0] != '\0') std::strcpy(setting, name);
}

void ChooseFlat(int x, int y, const char* title, char* setting) {
  char name[NameBytes] = {};
  std::strncpy(name, setting, NameBytes - 1);
  PickFlat(x, y, title, FlatCount, FlatNames, name);
  if (name[0] != '\0') std::strcpy(setting, name);
}

void ChooseHeight(int x, int y, int16_t* setting) {
  int value = AskNumber(x, y, MinHeight, MaxHeight, *setting);
  if (value != EscapedNumber) *setting = static_cast<int16_t>(value);
}

}  // namespace

void EditPreferences(int x, int y) {
  if (x < 0) x = (ScreenMaxX - 419) / 2;
  if (y < 0) y = (ScreenMaxY - 78) / 2;

  char items[7][ItemBytes];
  std::snprintf(items[0], ItemBytes, "Change default wall texture    (Current: %s)", walltexture);
  std::snprintf(items[1], ItemBytes, "Change default \"upper\" texture (Current: %s)", uppertexture);
  std::snprintf(items[2], ItemBytes, "Change default \"lower\" texture (Current: %s)", lowertexture);
  std::snprintf(items[3], ItemBytes, "Change default floor texture   (Current: %s)", floortexture);
  std::snprintf(items[4], ItemBytes, "Change default ceiling texture (Current: %s)", ceiltexture);
  std::snprintf(items[5], ItemBytes, "Change default floor height    (Current: %d)", floorheight);
  std::snprintf(items[6], ItemBytes, "Change default ceiling height  (Current: %d)", ceilheight);
  const char* texts[7];
  for (int i = 0; i < 7; i++) texts[i] = items[i];

  switch (PopupMenu(x, y, "Preferences", 7, nullptr, texts, nullptr)) {
    case 1: ChooseWall(x + 42, y + 34, walltexture); break;
    case 2: ChooseWall(x + 42, y + 34, uppertexture); break;
    case 3: ChooseWall(x + 42, y + 34, lowertexture); break;
    case 4: ChooseFlat(x + 42, y + 44, "Choose a floor texture", floortexture); break;
    case 5: ChooseFlat(x + 42, y + 54, "Choose a ceiling texture", ceiltexture); break;
    case 6: ChooseHeight(x + 42, y + 64, &floorheight); break;
    case 7: ChooseHeight(x + 42, y + 74, &ceilheight); break;
    default: break;
  }
}
