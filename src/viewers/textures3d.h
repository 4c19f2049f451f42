// The pictures of the 3D view, decoded once and kept for the run: wall
// textures composed from their patches (TEXTURE1/TEXTURE2 and PNAMES), flats,
// sprite frames and the light tables of COLORMAP. Anything missing or
// malformed comes back as a plain warning pattern, never as a failure, so a
// level with a typing error in a texture name still walks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture stored column by column (pixel (x, y) at x * height + y), with
// a mask of the pixels a patch or post actually covered.
struct Picture3D {
  int width = 0, height = 0;
  int leftOffset = 0, topOffset = 0;   // sprites: where the origin lies
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> opaque;         // 1 where a pixel is drawn
  bool masked = false;                 // some pixel is see-through
  bool missing = false;                // the warning pattern stands in for it
  const uint8_t* Column(int x) const { return pixels.data() + static_cast<size_t>(x) * height; }
  const uint8_t* Mask(int x) const { return opaque.data() + static_cast<size_t>(x) * height; }
};

// The wall texture named by an 8-byte field (case ignored). Never null.
const Picture3D* WallTexture3D(const char* field);
// The 64 x 64 flat named by an 8-byte field; a missing one is the warning
// pattern. Never null.
const Picture3D* Flat3D(const char* field);
// True for the flat that shows the sky.
bool IsSkyFlat(const char* field);
// A picture entry by its name (a sprite frame); null when there is none or
// it is malformed.
const Picture3D* PictureEntry3D(const std::string& name);
// The names of the entries that begin with prefix (sprite frames), in
// directory order, later entries (patch WADs) first.
std::vector<std::string> EntryNamesStartingWith(const std::string& prefix);

// The light tables: 34 maps of 256 palette indexes (0 full light .. 31
// darkest, 32 the invulnerability map, 33 black). Without a COLORMAP entry
// every map is the identity.
const uint8_t* LightTables3D();
constexpr int LightTableCount = 32;
// The palette index nearest to an RGB colour in PLAYPAL (0 without one).
int NearestPaletteIndex(int r, int g, int b);

// Drops every decoded picture (a WAD was added, the run ends).
void ForgetPictures3D();
