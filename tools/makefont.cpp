// Writes the 8x8 PC character set (code page 437) as a C++ table, taking the
// glyphs from a gzip-compressed PSF1 console font through its Unicode table.
//
//   makefont FONT.psf.gz OUTPUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The Unicode character of every code page 437 position, with a second
// choice for the few that console fonts file under a look-alike.
struct Code {
  uint16_t first, second;
};

// clang-format off
constexpr Code CodePage437[256] = {
  {0x0000,0},      {0x263A,0},      {0x263B,0},      {0x2665,0},      {0x2666,0x25C6}, {0x2663,0},      {0x2660,0},      {0x2022,0x25CF},
  {0x25D8,0},      {0x25CB,0x25E6}, {0x25D9,0},      {0x2642,0},      {0x2640,0},      {0x266A,0},      {0x266B,0x266C}, {0x263C,0},
  {0x25BA,0x25B6}, {0x25C4,0x25C0}, {0x2195,0},      {0x203C,0},      {0x00B6,0},      {0x00A7,0},      {0x25AC,0},      {0x21A8,0},
  {0x2191,0},      {0x2193,0},      {0x2192,0},      {0x2190,0},      {0x221F,0x2319}, {0x2194,0},      {0x25B2,0},      {0x25BC,0},
  // 0x20..0x7E are ASCII; filled in below.
  {0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},
  {0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},
  {0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},
  {0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},
  {0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},
  {0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},{0,0},
  {0x2302,0},
  {0x00C7,0}, {0x00FC,0}, {0x00E9,0}, {0x00E2,0}, {0x00E4,0}, {0x00E0,0}, {0x00E5,0}, {0x00E7,0},
  {0x00EA,0}, {0x00EB,0}, {0x00E8,0}, {0x00EF,0}, {0x00EE,0}, {0x00EC,0}, {0x00C4,0}, {0x00C5,0},
  {0x00C9,0}, {0x00E6,0}, {0x00C6,0}, {0x00F4,0}, {0x00F6,0}, {0x00F2,0}, {0x00FB,0}, {0x00F9,0},
  {0x00FF,0}, {0x00D6,0}, {0x00DC,0}, {0x00A2,0}, {0x00A3,0}, {0x00A5,0}, {0x20A7,0}, {0x0192,0},
  {0x00E1,0}, {0x00ED,0}, {0x00F3,0}, {0x00FA,0}, {0x00F1,0}, {0x00D1,0}, {0x00AA,0}, {0x00BA,0},
  {0x00BF,0}, {0x2310,0}, {0x00AC,0}, {0x00BD,0}, {0x00BC,0}, {0x00A1,0}, {0x00AB,0}, {0x00BB,0},
  {0x2591,0}, {0x2592,0}, {0x2593,0}, {0x2502,0}, {0x2524,0}, {0x2561,0}, {0x2562,0}, {0x2556,0},
  {0x2555,0}, {0x2563,0}, {0x2551,0}, {0x2557,0}, {0x255D,0}, {0x255C,0}, {0x255B,0}, {0x2510,0},
  {0x2514,0}, {0x2534,0}, {0x252C,0}, {0x251C,0}, {0x2500,0}, {0x253C,0}, {0x255E,0}, {0x255F,0},
  {0x255A,0}, {0x2554,0}, {0x2569,0}, {0x2566,0}, {0x2560,0}, {0x2550,0}, {0x256C,0}, {0x2567,0},
  {0x2568,0}, {0x2564,0}, {0x2565,0}, {0x2559,0}, {0x2558,0}, {0x2552,0}, {0x2553,0}, {0x256B,0},
  {0x256A,0}, {0x2518,0}, {0x250C,0}, {0x2588,0}, {0x2584,0}, {0x258C,0}, {0x2590,0}, {0x2580,0},
  {0x03B1,0}, {0x00DF,0x03B2}, {0x0393,0}, {0x03C0,0}, {0x03A3,0}, {0x03C3,0}, {0x00B5,0x03BC}, {0x03C4,0},
  {0x03A6,0}, {0x0398,0}, {0x03A9,0x2126}, {0x03B4,0}, {0x221E,0}, {0x03C6,0x03D5}, {0x03B5,0x2208}, {0x2229,0},
  {0x2261,0}, {0x00B1,0}, {0x2265,0}, {0x2264,0}, {0x2320,0}, {0x2321,0}, {0x00F7,0}, {0x2248,0},
  {0x00B0,0}, {0x2219,0x00B7}, {0x00B7,0x2219}, {0x221A,0}, {0x207F,0}, {0x00B2,0}, {0x25A0,0}, {0x00A0,0x0020},
};
// clang-format on
static_assert(CodePage437[0x7F].first == 0x2302 && CodePage437[0xFF].first == 0x00A0);

// Positions whose glyph the program shows and which must not be missing.
constexpr int Required[] = {4, 248, 251};

// The few code page 437 characters the console font lacks, drawn here.
struct OwnGlyph {
  int position;
  uint8_t rows[8];
};
constexpr OwnGlyph OwnGlyphs[] = {
    {0x9E, {0xE0, 0x90, 0x90, 0xE4, 0x8E, 0x84, 0x84, 0x82}},  // peseta
    {0xEC, {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00}},  // infinity
    {0xEF, {0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},  // intersection
    {0xF0, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
};

uint8_t Mirrored(uint8_t row) {
  uint8_t m = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (row & (1 << bit)) m |= uint8_t(0x80 >> bit);
  return m;
}

bool ReadAll(const char* path, std::vector<uint8_t>* data) {
  gzFile f = gzopen(path, "rb");
  if (!f) return false;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data->insert(data->end(), buf, buf + n);
  bool ok = n == 0;
  gzclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: makefont FONT.psf.gz OUTPUT.cpp\n");
    return 1;
  }
  std::vector<uint8_t> psf;
  if (!ReadAll(argv[1], &psf)) {
    std::fprintf(stderr, "makefont: cannot read %s\n", argv[1]);
    return 1;
  }
  // PSF1: magic 36 04, mode, glyph height; 256 or 512 glyphs of one byte a
  // row; with mode bit 1 a Unicode table follows.
  if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04) {
    std::fprintf(stderr, "makefont: %s is not a PSF1 font\n", argv[1]);
    return 1;
  }
  int mode = psf[2], height = psf[3];
  size_t glyphCount = (mode & 1) ? 512 : 256;
  size_t tableStart = 4 + glyphCount * size_t(height);
  if (height != 8 || !(mode & 2) || psf.size() < tableStart) {
    std::fprintf(stderr, "makefont: %s is not an 8-row font with a Unicode table\n", argv[1]);
    return 1;
  }
  // Unicode character -> glyph. Each glyph's entry lists single characters,
  // then after FFFE combining sequences (not used here), ended by FFFF.
  std::map<uint16_t, size_t> glyphOf;
  size_t pos = tableStart;
  for (size_t glyph = 0; glyph < glyphCount && pos + 1 < psf.size(); ++glyph) {
    bool inSequence = false;
    for (; pos + 1 < psf.size(); pos += 2) {
      uint16_t u = uint16_t(psf[pos] | psf[pos + 1] << 8);
      if (u == 0xFFFF) {
        pos += 2;
        break;
      }
      if (u == 0xFFFE) inSequence = true;
      if (!inSequence) glyphOf.emplace(u, glyph);
    }
  }

  uint8_t font[256][8] = {};
  for (int c = 0; c < 256; ++c) {
    Code code = CodePage437[c];
    if (c >= 0x20 && c < 0x7F) code = {uint16_t(c), 0};
    if (c == 0) continue;  // NUL shows nothing
    auto it = glyphOf.find(code.first);
    if (it == glyphOf.end() && code.second) it = glyphOf.find(code.second);
    if (it == glyphOf.end()) {
      bool drawn = false;
      for (const OwnGlyph& g : OwnGlyphs)
        if (g.position == c) {
          for (int row = 0; row < 8; ++row) font[c][row] = g.rows[row];
          drawn = true;
        }
      if (drawn) continue;
      // The reversed not sign is the not sign mirrored.
      if (c == 0xA9 && glyphOf.count(0x00AC)) {
        for (int row = 0; row < 8; ++row)
          font[c][row] = Mirrored(psf[4 + glyphOf[0x00AC] * 8 + size_t(row)]);
        continue;
      }
      for (int r : Required)
        if (r == c) {
          std::fprintf(stderr, "makefont: no glyph for character %d (U+%04X)\n", c, code.first);
          return 1;
        }
      std::fprintf(stderr, "makefont: warning: no glyph for character %d (U+%04X)\n", c,
                   code.first);
      continue;
    }
    for (int row = 0; row < 8; ++row) font[c][row] = psf[4 + it->second * 8 + size_t(row)];
  }

  FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "makefont: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/makefont from %s; do not edit.\n"
               "#include \"platform/font.h\"\n\nconst uint8_t Font8x8[256][8] = {\n",
               argv[1]);
  for (int c = 0; c < 256; ++c) {
    std::fprintf(out, "  {");
    for (int row = 0; row < 8; ++row) std::fprintf(out, "0x%02X%s", font[c][row], row < 7 ? ", " : "");
    std::fprintf(out, "},  // %d\n", c);
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
