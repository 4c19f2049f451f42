// The Settings: every user-adjustable value, named by its long option key,
// with the table that reads them from the configuration file and the
// command line.
#pragma once
#include <cstdint>
#include <string>

// Booleans are 0 or 1, integers 16-bit signed.
extern int16_t debug, quiet, quieter, expert, swapbuttons;
// The main WAD's file name (option key "main"; a variable cannot be named
// main in C++).
extern char* mainwad;
extern char** pwad;          // the patch WAD list (keys "file" and "pwad"), null-terminated, or null
extern char* config;
extern int16_t zoom, video;
extern char* bgi;
extern int16_t fakecursor, cirruscursor, color2, infobar, addselbox;
extern int16_t splitfactor;
// The five texture Settings always have room for 8 characters and a NUL,
// because the preferences overwrite them in place.
extern char* walltexture;
extern char* lowertexture;
extern char* uppertexture;
extern char* floortexture;
extern char* ceiltexture;
extern int16_t floorheight, ceilheight;
extern int16_t select0, reminder1;
// The command line that plays the level being edited (the editor's F12): %w
// the main WAD, %f the level's temporary patch WAD, %e and %m the episode
// and mission. Empty when none is set.
extern char* engine;
// The game (option key "game": heretic, doom or doom2); empty: told by the
// main WAD's content. And a user's game definition file to read over the
// built-in one (key "gamedefs"); empty for none.
extern char* game;
extern char* gamedefs;
// -print: pictures of every level instead of the prompt; their long side in
// pixels; whether the floors are filled with their flats.
extern int16_t printlevels, printsize, printflats;

enum OptionType { OptBoolean, OptInteger, OptString, OptStringListOne, OptStringListMany, OptEnd };

struct OptionEntry {
  const char* shortName;   // or nullptr
  const char* longName;    // or nullptr
  OptionType type;
  const char* message;     // label, or the "on" message; or nullptr
  const char* offMessage;  // Booleans only; or nullptr
  void* target;
};
extern OptionEntry OptionTable[];

// Applies a configuration file. A missing file is a warning; a line that
// cannot be applied is reported with the file's name and its line number
// and skipped, the rest still read.
void ReadConfigFile(const char* fileName);
// The start-up's reading of the configuration: the file named with -config
// (`named`) alone; otherwise `config` in the current directory, or else the
// user's own one (UserConfigFileName), with a warning naming both places
// and the sample that comes with the program when neither is there.
void ReadStartupConfiguration(bool named);
// $XDG_CONFIG_HOME/zant/ZANT.INI (default ~/.config/zant/ZANT.INI); empty
// when no such directory is known.
std::string UserConfigFileName();
void ApplyCommandLine(int argc, char** argv);  // arguments after the program name
void AppendToStringList(char*** list, char* string);
// Back to the built-in defaults (for tests that apply several option sets).
void ResetSettings();
