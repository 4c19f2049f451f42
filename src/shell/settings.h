// The Settings: every user-adjustable value, named by its long option key,
// with the table that reads them from the configuration file and the
// command line.
#pragma once
#include <cstdint>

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

void ReadConfigFile(const char* fileName);
void ApplyCommandLine(int argc, char** argv);  // arguments after the program name
void AppendToStringList(char*** list, char* string);
// Back to the built-in defaults (for tests that apply several option sets).
void ResetSettings();
