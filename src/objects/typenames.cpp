// The editor's display vocabulary: names of object kinds, linedef types,
// linedef flags and sector types.
#include "objects/typenames.h"

#include <cstring>
#include <iterator>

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

// Used for both linedef types and sector types. The two pointers are independent: a row may lack
// one text and still have the other, as linedef type 72 does, so each has to be tested on its own
// before use.
struct TypeTexts {
  const char* label;  // short, for the info bar; nullptr: unknown
  const char* text;   // long, for the type chooser; nullptr: unknown
};

// Indexed by linedef type. The first two characters give the activation
// (DR, D1, W1, WR, S1, SR, G1; "?" where the behaviour is uncertain; S- and
// W- for exits; -- for none). Short and long texts were written separately
// and do not always agree (see 45); both are shown as they stand.
constexpr TypeTexts LineDefTypeTable[] = {
    /*   0 */ {"-- Normal", "-- Normal"},
    /*   1 */ {"DR Door", "DR Open door (closes after 6 seconds)"},
    /*   2 */ {"W1 Open door (O)", "W1 Open door (stays open)"},
    /*   3 */ {"W1 Close door", "W1 Close door"},
    /*   4 */ {"W1 Open door", "W1 Open door (closes after 6 seconds)"},
    /*   5 */ {"W1 Raise floor?C", "W1 Raise floor to match Ne. ceiling/highest floor ?"},
    /*   6 */ {"W1 Fast crushing", "W1 Start crushing ceiling (Fast)"},
    /*   7 */ {"S1 Lower donut sector", "S1 Lower donut sector instantly"},
    /*   8 */ {"W1 Raise stairs", "W1 Raise stairs (several sectors 0/999)"},
    /*   9 */ {"S1 Lower+neigh.T", "S1 Lower floor, raise Ne. floor & match outer texture"},
    /*  10 */ {"W1 Lower lift", "W1 Lower lift (rises after 3 seconds)"},
    /*  11 */ {"S- End level", "S- End level, go to next level"},
    /*  12 */ {"W1 Lights max. N", "W1 Light level goes to maximum Ne. light level"},
    /*  13 */ {"W1 Lights on!", "W1 Light level goes to 255"},
    /*  14 */ {"S1 Raise floor>N", "S1 Raise floor to 64 above Ne. floor"},
    /*  15 */ {"S1 Raise flr32 T", "S1 Raise floor up 32 and match Ne. texture and type"},
    /*  16 */ {"W1 Close door 30", "W1 Close door for 30 seconds"},
    /*  17 */ {"W? Blink light", "W? Start blinking lights"},
    /*  18 */ {"S1 Raise floor N", "S1 Raise floor to match Ne. floor"},
    /*  19 */ {"W1 Lower floor N", "W1 Lower floor to match Ne. floor"},
    /*  20 */ {"S1 Raise floor T", "S1 Raise floor to match Ne. floor, texture and type"},
    /*  21 */ {"S1 Lower floor<C", "S1 Lower floor for 3 seconds, then raise up to Ne. ceiling"},
    /*  22 */ {"W1 Raise floor T", "W1 Raise floor to match Ne. floor, texture and type"},
    /*  23 */ {"S1 Lower floor<?", "S1 Lower floor to match lowest Ne. floor ?"},
    /*  24 */ {"G1 Raise floor C", "G1 Raise floor to match Ne. ceiling"},
    /*  25 */ {"W1 Crushing ceil", "W1 Start crushing ceiling (Slow)"},
    /*  26 */ {"DR Blue door", "DR Open door (closes after 6 seconds), Blue key"},
    /*  27 */ {"DR Yellow door", "DR Open door (closes after 6 seconds), Yellow key"},
    /*  28 */ {"DR Green door", "DR Open door (closes after 6 seconds), Green key"},
    /*  29 */ {"S1 Open door", "S1 Open door (closes after 6 seconds)"},
    /*  30 */ {"W1 Raise floor>?", "W1 Raise floor to 100-128 above Ne. floor ?"},
    /*  31 */ {"D1 Door (stay O)", "D1 Open door (stays open)"},
    /*  32 */ {"D1 Blue door O", "D1 Open door (stays open), Blue key"},
    /*  33 */ {"D1 Green door O", "D1 Open door (stays open), Green key"},
    /*  34 */ {"D1 Yellow door O", "D1 Open door (stays open), Yellow key"},
    /*  35 */ {"W1 Lights out!", "W1 Light level goes to 0"},
    /*  36 */ {"W1 Lower floor>N", "W1 Lower floor to 8 above Ne. floor"},
    /*  37 */ {"W1 Lower floor T", "W1 Lower floor to match Ne. floor, texture and type"},
    /*  38 */ {"W1 Lower floor", "W1 Lower floor to match Ne. floor ?"},
    /*  39 */ {"W1 Teleport", "W1 Teleport to another sector"},
    /*  40 */ {"W1 Raise ceiling", "W1 Raise ceiling to match Ne. ceiling"},
    /*  41 */ {"S1 Lower ceiling", "S1 Lower ceiling to floor"},
    /*  42 */ {"SR Close door", "SR Close door"},
    /*  43 */ {"SR Lower ceiling", "SR Lower ceiling to floor"},
    /*  44 */ {"W1 Lower ceil. >", "W1 Lower ceiling to 8 above floor"},
    /*  45 */ {"SR Raise floor N", "SR Lower floor to match Ne. floor"},
    /*  46 */ {"G1 Shoot to open", "G1 Open door (stays open), when shot"},
    /*  47 */ {"G1 Raise floor T", "G1 Raise floor to match Ne. floor, texture and type ?"},
    /*  48 */ {"--Animated(L)", "-- Animated wall (scrolls left)"},
    /*  49 */ {"S1 Lower ceil. >", "S1 Lower ceiling to 8 above floor"},
    /*  50 */ {"S1 Open door (O)", "S1 Open door (stays open) ?"},
    /*  51 */ {"S- Secret level", "S- End level, go to secret level"},
    /*  52 */ {"W- End level", "W- End level, go to next level"},
    /*  53 */ {"W1 Moving floor", "W1 Start moving floor (up/down every 5 seconds)"},
    /*  54 */ {"W1 Stop Moving f", "W1 Stop moving floor"},
    /*  55 */ {"S1 Raise floor<C", "S1 Raise floor to 8 below Ne. ceiling"},
    /*  56 */ {"W1 Raise floor<C", "W1 Raise floor to 8 below Ne. ceiling"},
    /*  57 */ {"W1 Stop crushing", "W1 Stop crushing ceiling"},
    /*  58 */ {"W1 Raise floor32", "W1 Raise floor up 32"},
    /*  59 */ {"W1 Raise floor>T", "W1 Raise floor up 8 and match Ne. texture and type"},
    /*  60 */ {"SR Lower floor L", "SR Lower floor to match Lowest Floor"},
    /*  61 */ {"SR Open door (O)", "SR Open door (stays open)"},
    /*  62 */ {"SR Lower lift", "SR Lower lift (rises after 3 seconds)"},
    /*  63 */ {"SR Open door", "SR Open door (closes after 6 seconds)"},
    /*  64 */ {"SR Raise floor C", "SR Raise floor to match Ne. ceiling"},
    /*  65 */ {"SR Raise floor<C", "SR Raise floor to 8 below Ne. ceiling"},
    /*  66 */ {"SR Raise flr16 T", "SR Raise floor up 16 and match Ne. texture and type"},
    /*  67 */ {"SR Raise flr32 T", "SR Raise floor up 32 and match Ne. texture and type"},
    /*  68 */ {"S? Lower floor T", "S? Lower floor to match Ne. floor, texture and type"},
    /*  69 */ {"SR Raise floor N", "SR Raise floor to match Ne. floor"},
    /*  70 */ {"SR Lower floor>N", "SR Lower floor to 8 above Ne. floor"},
    /*  71 */ {"S1 Lower floor>N", "S1 Lower floor to 8 above Ne. floor"},
    /*  72 */ {nullptr, "WR Lower ceiling to 8 above floor"},
    /*  73 */ {"WR Crushing ceil", "WR Start crushing ceiling (Slow)"},
    /*  74 */ {"WR Stop crushing", "WR Stop crushing ceiling"},
    /*  75 */ {"WR Close door", "WR Close door"},
    /*  76 */ {"WR Close door 30", "WR Close door for 30 seconds"},
    /*  77 */ {"WR Fast crushing", "WR Start crushing ceiling (Fast)"},
    /*  78 */ {nullptr, nullptr},
    /*  79 */ {"WR Lights out!", "WR Light level goes to 0"},
    /*  80 */ {"WR Lights max. N", "WR Light level goes to maximum Ne. light level"},
    /*  81 */ {"WR Lights on!", "WR Light level goes to 255"},
    /*  82 */ {"WR Lower floor N", "WR Lower floor to match Ne. floor"},
    /*  83 */ {"WR Lower fl.maxN", "WR Lower floor to match Ne. floor ?"},
    /*  84 */ {"WR Lower fl.minN", "WR Lower floor to match lowest Ne. floor ?"},
    /*  85 */ {"WR Expand Room", "WR Lower floor and raise ceiling"},
    /*  86 */ {"WR Open door (O)", "WR Open door (stays open)"},
    /*  87 */ {"WR Moving floor", "WR Start moving floor (up/down every 5 seconds)"},
    /*  88 */ {"WR Lower lift", "WR Lower lift (rises after 3 seconds)"},
    /*  89 */ {"WR Stop moving f", "WR Stop moving floor"},
    /*  90 */ {"WR Open door 3 seconds", "WR Open door (closes after 3 seconds)"},
    /*  91 */ {"WR Raise floor C", "WR Raise floor to match Ne. ceiling"},
    /*  92 */ {"WR Raise floor24", "WR Raise floor up 24"},
    /*  93 */ {"WR Raise flr.24T", "WR Raise floor up 24 and match Ne. texture and type"},
    /*  94 */ {"WR Raise floor<C", "WR Raise floor to 8 below Ne. ceiling"},
    /*  95 */ {"W1 Raise floor T", "W1 Raise floor to match Ne. floor, texture and type ?"},
    /*  96 */ {"WR Raise floor72", "WR Raise floor up 72"},
    /*  97 */ {"WR Teleport", "WR Teleport to another sector"},
    /*  98 */ {"WR Lower floor >", "WR Lower floor to 8 above Ne. floor"},
    /*  99 */ {"--Animated(R)", "-- Animated wall (scrolls right)"},
    /* 100 */ {"WR Open Door", "WR Open door (closes after 6 seconds)"},
    /* 101 */ {"S1 Raise floor C", "S1 Raise floor to match Ne. ceiling"},
    /* 102 */ {"S? Lower floor", "S? Lower floor to match Ne. floor"},
    /* 103 */ {"S1 Open Door (O)", "S1 Open door (stays open) ?"},
    /* 104 */ {"W1 Lights down N", "W1 Light level goes to minimum Ne. light level"},
};
// Types 0 to 104 need a row each, even those without texts, because the position in the table is
// the type number. Leaving out the empty row 78 would shift the rows after it by one, and this
// count would catch it.
static_assert(std::size(LineDefTypeTable) == 105);

// Stands in for a short label that is missing, whether the type lies outside the table or its row
// has no label.
constexpr const char* UnknownLineDefLabel = "?? UNKNOWN";
// The counterpart for the long text. It is chosen separately, so a type can have an unknown label
// and a known text.
constexpr const char* UnknownLineDefText = "?? UNKNOWN ?";

// Returns null only for a type outside the table. A row that is found may still hold null texts,
// so callers have two things to check.
const TypeTexts* FindLineDefType(int16_t type) {
  // The type is signed and may come in negative, so both ends are tested before it is used as an
  // index. Types -1 and 105 both give null.
  if (type < 0 || type >= static_cast<int>(std::size(LineDefTypeTable))) return nullptr;
  return &LineDefTypeTable[type];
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

// Indexed by sector type; nullptr marks the types the game must not see.
constexpr TypeTexts SectorTypeTable[] = {
    /*  0 */ {"Normal", "Normal"},
    /*  1 */ {"Light flicker.", "Light blinks randomly"},
    /*  2 */ {"Blinks 0.5 sec", "Light blinks every 0.5 second"},
    /*  3 */ {"Blinks 1.0 sec", "Light blinks every second"},
    /*  4 */ {"-20% Lava flow", "-20% health, light blinks, & floor scrolls east quickly"},
    /*  5 */ {"-10% health", "-5/10% health"},
    /*  6 */ {nullptr, nullptr},
    /*  7 */ {"-5% health", "-2/5% health (sludge floor)"},
    /*  8 */ {"Pulsates 2 sec", "Light pulsates every 2 seconds"},
    /*  9 */ {"Secret", "Secret (credit if discovered)"},
    /* 10 */ {"Cl.Door 30", "Close Door 30 seconds after start of level"},
    /* 11 */ {"-20% & end lev", "-10/20% health and end level when health <= 10%"},
    /* 12 */ {"Slow Pulsate", "Slow Synchronous Pulsating"},
    /* 13 */ {"Fast Pulsate", "Fast Synchronous Pulsating"},
    /* 14 */ {"Op. Door 5", "Door raises 5 minutes after start of level"},
    /* 15 */ {"Low friction", "Low friction (slippery ice floor)"},
    /* 16 */ {"-20% health", "-10/20% health"},
    /* 17 */ {nullptr, nullptr},
    /* 18 */ {nullptr, nullptr},
    /* 19 */ {nullptr, nullptr},
    /* 20 */ {nullptr, nullptr},
    /* 21 */ {"Scroll East(s)", "Floor scrolls east-slow"},
    /* 22 */ {"Scroll East(n)", "Floor scrolls east-normal"},
    /* 23 */ {"Scroll East(f)", "Floor scrolls east-fast"},
    /* 24 */ {nullptr, nullptr},
    /* 25 */ {nullptr, nullptr},
    /* 26 */ {"Scroll North(s)", "Floor scrolls north-slow"},
    /* 27 */ {"Scroll North(n)", "Floor scrolls north-normal"},
    /* 28 */ {"Scroll North(f)", "Floor scrolls north-fast"},
    /* 29 */ {nullptr, nullptr},
    /* 30 */ {nullptr, nullptr},
    /* 31 */ {"Scroll South(s)", "Floor scrolls south-slow"},
    /* 32 */ {"Scroll South(n)", "Floor scrolls south-normal"},
    /* 33 */ {"Scroll South(f)", "Floor scrolls south-fast"},
    /* 34 */ {nullptr, nullptr},
    /* 35 */ {nullptr, nullptr},
    /* 36 */ {"Scroll West(s)", "Floor scrolls west-slow"},
    /* 37 */ {"Scroll West(n)", "Floor scrolls west-normal"},
    /* 38 */ {"Scroll West(f)", "Floor scrolls west-fast"},
    /* 39 */ {nullptr, nullptr},
    /* 40 */ {"Wind East(s)", "Slow Wind flowing east"},
    /* 41 */ {"Wind East(n)", "Normal Wind flowing east"},
    /* 42 */ {"Wind East(f)", "Fast Wind flowing east"},
    /* 43 */ {"Wind North(s)", "Slow Wind flowing north"},
    /* 44 */ {"Wind North(n)", "Normal Wind flowing north"},
    /* 45 */ {"Wind North(f)", "Fast Wind flowing north"},
    /* 46 */ {"Wind South(s)", "Slow Wind flowing south"},
    /* 47 */ {"Wind South(n)", "Normal Wind flowing south"},
    /* 48 */ {"Wind South(f)", "Fast Wind flowing south"},
    /* 49 */ {"Wind West(s)", "Slow Wind flowing west"},
    /* 50 */ {"Wind West(n)", "Normal Wind flowing west"},
    /* 51 */ {"Wind West(f)", "Fast Wind flowing west"},
};
// As with the linedef types, the position is the type number, so types 0 to 51 each need a row.
// Unused numbers such as 17 to 20 are filled with null pairs to keep the later rows in place.
static_assert(std::size(SectorTypeTable) == 52);

// Serves as both label and long text, for empty rows as well as for types beyond the table.
constexpr const char* DoNotUseText = "DO NOT USE!";

// Works like FindLineDefType: null means outside the table, while a forbidden type such as 6 gives
// a row whose texts are null. SectorTypeLabel and SectorTypeText treat both cases alike.
const TypeTexts* FindSectorType(int16_t type) {
  // Type 51 is the last with a row; 52 and negative types give null.
  if (type < 0 || type >= static_cast<int>(std::size(SectorTypeTable))) return nullptr;
  return &SectorTypeTable[type];
}

}  // namespace

// A kind out of range gives "< Bug! >" rather than null, so the result can be printed directly.
const char* ObjectKindName(int kind) { return FindKind(kind).singular; }

// Linedefs and sidedefs give the same text here, so the plural cannot be used to tell the two
// kinds apart. Reject and blockmap give the bug text although their singular names exist.
const char* ObjectKindPluralName(int kind) { return FindKind(kind).plural; }

const char* LineDefTypeLabel(int16_t type) {
  const TypeTexts* texts = FindLineDefType(type);
  // The row pointer is tested before its label is read, because a type outside the table has no
  // row at all.
  return texts && texts->label ? texts->label : UnknownLineDefLabel;
}

// Gives the long form for the type chooser. Type 72 yields its text, while 78, whose row is empty,
// and 105, which has no row, both yield the unknown text.
const char* LineDefTypeText(int16_t type) {
  const TypeTexts* texts = FindLineDefType(type);
  return texts && texts->text ? texts->text : UnknownLineDefText;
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

// Gives the short form of a sector type. Type 9 reads "Secret", while 6 and 52 both give the
// warning, the first for its empty row and the second for having none.
const char* SectorTypeLabel(int16_t type) {
  const TypeTexts* texts = FindSectorType(type);
  return texts && texts->label ? texts->label : DoNotUseText;
}

// Gives the long form, with the same fallback as the label. In this table a row has either both
// texts or neither, so the two functions warn about the same types.
const char* SectorTypeText(int16_t type) {
  const TypeTexts* texts = FindSectorType(type);
  // The row is checked first and its text second, since either can be null.
  return texts && texts->text ? texts->text : DoNotUseText;
}
