// Large levels made from small ones: copies of one level's geometry laid
// side by side on a grid and stored as one level, for the tests and
// benchmarks that need levels past the sizes real data has. Each copy keeps
// its own vertexes, linedefs, sidedefs and sectors, renumbered after the
// copies before it; the things are copied too, but the player starts only
// once (those of the first copy), so that the game finds one start each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TilingRequest {
  std::string wadPath;          // the WAD that holds the level
  std::string level;            // its marker: "E2M8", "MAP28"
  int columns = 1, rows = 1;    // the grid of copies
  int gap = 256;                // map units between neighbouring copies
  std::string marker = "E1M1";  // the marker of the tiled level
};

// The bytes of a PWAD that holds the tiled level (marker and its ten
// entries; SEGS, SSECTORS, NODES, REJECT and BLOCKMAP empty, for a node
// builder to make). Empty, with the reason in *why, when the level is not
// in the WAD or the copies cannot be stored: more than 65,535 vertexes,
// linedefs or sidedefs (numbers stored unsigned, 0xFFFF meaning no
// sidedef), more than 32,767 sectors, or coordinates beyond 16 bits.
std::vector<uint8_t> TiledLevelWad(const TilingRequest& request, std::string* why);

// The level of wadPath tiled columns x rows with the defaults above and
// written to `path`: its bytes, or empty with the reason in *why when they
// could not be made or written.
std::vector<uint8_t> WriteTiledLevelWad(const std::string& path, const std::string& wadPath,
                                        const std::string& level, int columns, int rows, std::string* why);
