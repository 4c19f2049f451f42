// The level being edited: its records, exactly as they lie in the WAD
// entries, the five object arrays and the level's change flags.
#pragma once
#include <cstdint>

#include "wad/objectkind.h"

struct MasterEntry;

struct Thing {       // THINGS, 10 bytes
  int16_t x, y;
  int16_t angle;     // degrees
  int16_t type;
  int16_t flags;     // skill levels and modes
};

struct LineDef {     // LINEDEFS, 14 bytes
  int16_t start, end;   // vertex numbers
  int16_t flags;
  int16_t type;
  int16_t tag;
  int16_t sidedef1;     // right side, -1 for none
  int16_t sidedef2;     // left side, -1 for none
};
// A sidedef field as the number it stands for. The fields are unsigned in
// the entry, as the limit-removing engines read them, so that a level may
// have up to 65,535 sidedefs; 0xFFFF (-1 in the signed field) stays "no
// sidedef" (-1 here). Code that may see more than 32,767 sidedefs (the
// loader, the node builder and checker) reads them through this; the
// editor's levels stay within 32,767, where the field is the number.
inline int32_t SideDefNumber(int16_t field) { return field == -1 ? -1 : static_cast<uint16_t>(field); }

struct SideDef {     // SIDEDEFS, 30 bytes
  int16_t xoff, yoff;
  char upper[8];     // texture names, NUL-padded; "-" is none
  char lower[8];
  char normal[8];
  int16_t sector;
};

struct Vertex {      // VERTEXES, 4 bytes
  int16_t x, y;
};

struct Sector {      // SECTORS, 26 bytes
  int16_t floorh, ceilh;
  char floort[8];    // flat names
  char ceilt[8];
  int16_t light;
  int16_t type;
  int16_t tag;
};

// Texture and flat names fill their 8 bytes, and a shorter one ends at its
// terminator; whatever a field holds after the terminator is not part of the
// name, as for the game. Every test of a name field goes through these, so
// that "-" with junk behind it is "no texture" to every part of the editor.
bool TextureNameIs(const char* field, const char* name);
bool IsNoTexture(const char* field);   // the "-" that means no texture

// Bytes per record in the WAD entries.
constexpr int ThingRecordSize = 10, LineDefRecordSize = 14, SideDefRecordSize = 30,
              VertexRecordSize = 4, SectorRecordSize = 26;

// The level tables. Rule for every caller: never hold a pointer or a
// reference into a table (ThingTable[n], &VertexTable[k], ...) across
// anything that may allocate, swap or open a dialog: an allocation may swap
// the arrays to disk and read them back elsewhere, and growing a table moves
// it. Call RequireObjects (wad/swap.h) with every kind you need in ONE call
// before reading: a swap reads back only the kinds the latest call named.
// After anything of the kind above, read again through the table.
extern MasterEntry* LevelEntry;   // the level marker's master entry, or null
extern Thing* ThingTable;
extern LineDef* LineDefTable;
extern SideDef* SideDefTable;
extern Vertex* VertexTable;
extern Sector* SectorTable;
// Counts are 32-bit: linedefs and sidedefs may number up to 65,535 (see
// LoadLevel); things, vertexes and sectors stay within 32,767.
extern int32_t ThingCount, LineDefCount, SideDefCount, VertexCount, SectorCount;
extern int16_t BoundsMinX, BoundsMinY, BoundsMaxX, BoundsMaxY;
// Sets the bounds above from the vertexes as they are in memory (the caller
// has them there); with no vertexes they stay empty (min above max).
void SetBoundsFromVertexes();
extern int16_t LevelChanged;   // anything differs from what was loaded or saved
extern int16_t MapChanged;     // the derived data (nodes, blockmap...) must be rebuilt

// Set by LoadLevel when the level's SEGS, SSECTORS and NODES cannot serve
// as they stand: dropping the vertexes that no linedef uses gave a used
// vertex a new number (the entries no longer match the linedefs in
// memory), or the level has linedefs but its NODES or SEGS are empty (a
// recovery file, written without them). A save must then rebuild them:
// LoadLevel sets MapChanged too, and the editor loop, which clears
// MapChanged when it starts, ORs this flag back into it. Cleared by a load
// that needs no rebuild, by a save that rebuilt them and by ForgetLevel.
extern int16_t LoadRenumberedVertexes;

// Appends a vertex at exactly (x, y) as number VertexCount - 1 and sets
// LevelChanged; the bounds and MapChanged are left alone (the node
// builder's split points are no part of the map; CreateObject sees to them
// for the user's vertexes). The table may move. False, and nothing
// changed, when the level holds `limit` vertexes already: 32767 for the
// editor's own, up to 65535 for the node builder's split vertexes, which
// the extended node form numbers unsigned.
bool AppendVertex(int16_t x, int16_t y, int32_t limit = 32767);

// How many linedefs, sidedefs and (used) vertexes a level may have: 32767
// in the editor, whose object numbers are 16-bit signed; up to 65535 for
// the batch node builder, which reads them unsigned as the limit-removing
// engines do.
extern int32_t MaxLevelNumbers;
// A vertex field of a linedef as the number it stands for, unsigned: past
// 32767 only where MaxLevelNumbers allows it. Code that may see such levels
// (the batch node builder's path) indexes the vertexes through this.
inline int32_t VertexNumber(int16_t field) { return static_cast<uint16_t>(field); }

// Loads the five object arrays of level "E<episode>M<mission>" (of "MAPxx"
// for episode 0, mission xx). A level that
// lacks its marker, or whose records refer to objects that do not exist, or
// that has more objects of a kind than can be numbered (32767, or
// MaxLevelNumbers for linedefs, sidedefs and the vertexes the linedefs
// use), ends the program with a message naming the
// problem; nothing is read out of bounds. Vertex and sidedef numbers in
// LINEDEFS are read unsigned (0xFFFF: no sidedef).
void LoadLevel(int episode, int mission);
// The same for a level marker name of any form ("E1M1", "MAP07").
void LoadLevelNamed(const char* name);
// Whether the master directory holds the level marker.
bool LevelExists(const char* name);
// For a new level that no WAD holds: LevelEntry becomes a marker of that
// name outside the master directory (NewLevelMarker), for the save to
// write the level under; the save then finds it in the master directory.
void UseNewLevelName(const char* name);
extern MasterEntry* NewLevelMarker;
// Releases the five arrays (and so every swap file); counts become 0.
void ForgetLevel();
