// Playing a saved or rebuilt level in a real engine: a short demo of the
// player walking, timed by the engine, tells that the level loads and plays.
#pragma once
#include <string>

// The engine, when it is installed.
inline constexpr const char* EngineProgram = "/usr/games/dsda-doom";

// A demo in the engine's oldest format: a header naming the level, then one
// command of 4 bytes per tic (forward, side, turn, buttons), then 0x80. The
// player walks forward for `tics` tics, turning on every tenth when
// `turning`.
void WriteWalkingDemo(const std::string& path, int episode, int mission, int tics, bool turning);

// The engine run in `dir` with the arguments (the IWAD, the files, the demo
// to time), without video or sound; its output goes to dir/engine.log and
// into *log. Its exit status, -1 when it did not exit.
int RunEngine(const std::string& dir, const std::string& arguments, std::string* log);
