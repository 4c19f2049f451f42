// Placeholder generator: writes an empty font table. (To be replaced by the
// real reader of the console font.)
#include <cstdio>
int main(int argc, char** argv) {
  if (argc < 3) return 1;
  FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out, "#include \"platform/font.h\"\nconst uint8_t Font8x8[256][8] = {};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
