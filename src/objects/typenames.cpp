// The editor's display vocabulary: names of object kinds, linedef types,
// linedef flags and sector types. The type texts are the game's
// (games/games.h); the kinds and the flags are the same in every game.
#include "objects/typenames.h"

#include <cstring>
#include <iterator>
#include <map>

#include "games/games.h"
#include "level/level.h"

namespace {

// The two names of an object kind; both point to string literals, so callers may keep the
// pointers.
struct KindNames {
  const char* singular;
  const char* plural;
};

// Indexed by ObjectKind. LineDefs and SideDefs share one edit mode, hence
// one plural; REJECT and BLOCKMAP are never counted, so they have none.
constexpr const char* BugText = "< Bug! >";
// Row 0 doubles as the answer for kinds outside the table, so it has to stay first and keep the
// bug text in both columns.
constexpr KindNames KindNameTable[] = {
    /*  0 */ {BugText, BugText},
    /*  1 */ {"Thing", "Things"},
    /*  2 */ {"LineDef", "LineDefs & SideDefs"},
    /*  3 */ {"SideDef", "LineDefs & SideDefs"},
    /*  4 */ {"Vertex", "Vertices"},
    /*  5 */ {"Segment", "Segments"},
    /*  6 */ {"SSector", "Seg-Sectors"},
    /*  7 */ {"Node", "Nodes"},
    /*  8 */ {"Sector", "Sectors"},
    /*  9 */ {"Reject", BugText},
    /* 10 */ {"Blockmap", BugText},
};
// Ties the table's length to the enumeration: KindBlockmap must be 10 for the eleven rows. It
// checks the count only, so rows in the wrong order would still compile and show wrong names.
static_assert(std::size(KindNameTable) == KindBlockmap + 1);

// Never fails: a kind below 0 or above KindBlockmap is answered with row 0, so the callers can
// read a name without checking for null.
const KindNames& FindKind(int kind) {
  // The size is cast to int so that the comparison is signed, like the kind itself.
  if (kind < 0 || kind >= static_cast<int>(std::size(KindNameTable))) return KindNameTable[0];
  return KindNameTable[kind];
}


// A linedef flag in words and as a short code. LineDefFlagText uses the first, LineDefFlagsAbbrev
// the second.
struct FlagNames {
  const char* name;
  // Two characters in each row, while a clear flag shows as a single "-". The length of the joined
  // text therefore depends on how many flags are set.
  const char* abbrev;
};

// Indexed by bit number.
constexpr FlagNames LineDefFlagTable[] = {
    /* 0 */ {"Impassible", "Im"},
    /* 1 */ {"Monsters cannot cross this line", "Mo"},
    /* 2 */ {"Two-sided (may be transparent)", "2S"},
    /* 3 */ {"Upper texture is \"unpegged\"", "Up"},
    /* 4 */ {"Lower texture is \"unpegged\"", "Lo"},
    /* 5 */ {"Secret (shown as normal on the map)", "Se"},
    /* 6 */ {"Blocks sound", "So"},
    /* 7 */ {"Invisible on the map", "In"},
    /* 8 */ {"Already on the map at startup", "Ma"},
};
// Taken from the table, so a flag added there is picked up by both loops below. A longer table
// also lengthens the abbreviated text, and the buffer must then be checked again.
constexpr int NamedFlagBits = static_cast<int>(std::size(LineDefFlagTable));

// Nine flags of at most two characters each fit with room to spare; the
// text is cut to 13 characters and a "|" so that it keeps to the info bar.
char FlagsAbbrevBuffer[20];
// The number of characters kept before the "|", so a cut text is 14 characters long.
constexpr size_t AbbrevShownLength = 13;

// What every type the game does not name reads as.
constexpr const char* UnknownLineDefLabel = "?? UNKNOWN";
constexpr const char* UnknownLineDefText = "?? UNKNOWN ?";
// Serves as both label and long text, for empty rows as well as for types beyond the table.
constexpr const char* DoNotUseText = "DO NOT USE!";


}  // namespace

// A kind out of range gives "< Bug! >" rather than null, so the result can be printed directly.
const char* ObjectKindName(int kind) { return FindKind(kind).singular; }

// Linedefs and sidedefs give the same text here, so the plural cannot be used to tell the two
// kinds apart. Reject and blockmap give the bug text although their singular names exist.
const char* ObjectKindPluralName(int kind) { return FindKind(kind).plural; }

const char* LineDefTypeLabel(int16_t type) {
  const TypeTexts* texts = LineDefTypeTexts(type);
  return texts && texts->hasLabel ? texts->label.c_str() : UnknownLineDefLabel;
}

const char* LineDefTypeText(int16_t type) {
  const TypeTexts* texts = LineDefTypeTexts(type);
  return texts && texts->hasText ? texts->text.c_str() : UnknownLineDefText;
}

// Gives the full name of one flag. A value of 4 has bit 2 set and reads "Two-sided (may be
// transparent)".
const char* LineDefFlagText(int16_t flags) {
  // Callers pass one bit; should more be set, the highest named one wins.
  const uint16_t bits = static_cast<uint16_t>(flags);
  // Counting down is what lets the highest bit win: a value of 5 has bits 0 and 2 set, and bit 2
  // is met first.
  for (int bit = NamedFlagBits - 1; bit >= 0; bit--)
    if (bits & (1u << bit)) return LineDefFlagTable[bit].name;
  // Reached when none of the nine named bits is set, that is for 0 and for values with only higher
  // bits, such as 512.
  return "UNKNOWN";
}

// Builds the text from the highest flag down to the lowest, with a "-" for each clear flag. A
// value of 1 gives eight dashes and "Im", a value of 0 nine dashes. The text lives in a shared
// buffer and lasts until the next call, so it must be copied to be kept.
const char* LineDefFlagsAbbrev(int16_t flags) {
  // Bits are tested on an unsigned copy, and bits 9 and up are not looked at, so unnamed flags
  // leave no trace in the text.
  const uint16_t bits = static_cast<uint16_t>(flags);
  // The loop only appends, so the buffer must start out empty or the previous call's text would
  // remain in front.
  FlagsAbbrevBuffer[0] = '\0';
  // Nine places take one character each plus one more per set flag, so the text is 9 to 18
  // characters long before it is cut and fits the 20-byte buffer with its terminator.
  for (int bit = NamedFlagBits - 1; bit >= 0; bit--)
    std::strcat(FlagsAbbrevBuffer, bits & (1u << bit) ? LineDefFlagTable[bit].abbrev : "-");
  // The limit is passed once five flags are set, which makes 14 characters. With bits 0 to 4 the
  // text "----LoUp2SMoIm" becomes "----LoUp2SMoI|": the copy overwrites from position 13 and ends
  // the text there. Since the lowest flags stand last, they are the ones cut off.
  if (std::strlen(FlagsAbbrevBuffer) > AbbrevShownLength)
    std::strcpy(FlagsAbbrevBuffer + AbbrevShownLength, "|");
  return FlagsAbbrevBuffer;
}

const char* SectorTypeLabel(int16_t type) {
  const TypeTexts* texts = SectorTypeTexts(type);
  return texts && texts->hasLabel ? texts->label.c_str() : DoNotUseText;
}

const char* SectorTypeText(int16_t type) {
  const TypeTexts* texts = SectorTypeTexts(type);
  return texts && texts->hasText ? texts->text.c_str() : DoNotUseText;
}
