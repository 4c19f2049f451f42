// What the fuzz harnesses share: a scratch directory, WAD files written
// from entries, input cut into pieces, and running a piece of the program
// with its output collected and its fatal exits turned into a status.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "services/shell.h"
#include "wad/swap.h"

namespace fuzz {

struct Entry {
  std::string name;
  std::vector<uint8_t> data;
};

inline void Put32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; i++) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

inline void WriteFile(const std::string& name, const void* data, size_t size) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// A WAD holding the entries in order, directory last.
inline void WriteWad(const std::string& name, const char* type, const std::vector<Entry>& entries) {
  std::string data = type;
  std::string directory;
  int32_t position = 12;
  for (const Entry& e : entries) position += static_cast<int32_t>(e.data.size());
  Put32(data, static_cast<int32_t>(entries.size()));
  Put32(data, position);
  int32_t start = 12;
  for (const Entry& e : entries) {
    data.append(reinterpret_cast<const char*>(e.data.data()), e.data.size());
    Put32(directory, start);
    Put32(directory, static_cast<int32_t>(e.data.size()));
    char n[8] = {};
    std::memcpy(n, e.name.data(), std::min<size_t>(e.name.size(), 8));
    directory.append(n, 8);
    start += static_cast<int32_t>(e.data.size());
  }
  data += directory;
  WriteFile(name, data.data(), data.size());
}

// The input cut into `count` pieces: a 16-bit length for each (modulo what
// is left) at the front, the bytes after them.
inline std::vector<std::vector<uint8_t>> Pieces(const uint8_t* data, size_t size, int count) {
  std::vector<std::vector<uint8_t>> pieces(static_cast<size_t>(count));
  size_t header = 2 * static_cast<size_t>(count);
  if (size < header) return pieces;
  const uint8_t* next = data + header;
  size_t left = size - header;
  for (int i = 0; i < count; i++) {
    size_t want = data[2 * i] | data[2 * i + 1] << 8;
    if (i == count - 1 || want > left) want = left;
    pieces[static_cast<size_t>(i)].assign(next, next + want);
    next += want;
    left -= want;
  }
  return pieces;
}

// A fresh directory under /tmp, made the current one: the program writes
// its files (recovery files, saves) where it runs.
inline std::string EnterScratchDirectory() {
  char tmpl[] = "/tmp/zant-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
  return tmpl;
}

// The program as the harnesses run it: headless, no swap files yet.
inline void SetUpProgram() {
  UseHeadlessBackend();
  ResetSwapSlots();
}

// What the last Run printed on standard output.
inline std::string Captured;

// Runs fn with standard output collected; returns the exit status it asked
// for (5 after FatalError), or -1 when it returned.
template <typename F> int Run(F fn) {
  std::fflush(stdout);
  FILE* real = stdout;
  char* buffer = nullptr;
  size_t length = 0;
  stdout = open_memstream(&buffer, &length);
  int status = -1;
  SetExitThrows(true);
  try {
    fn();
  } catch (const ExitRequest& e) {
    status = e.status;
  }
  std::fclose(stdout);
  stdout = real;
  Captured.assign(buffer, length);
  std::free(buffer);
  return status;
}

// A fatal ending is fine when it carries one of the program's messages (a
// message starting with one of the prefixes); anything else aborts, so the
// fuzzer keeps the input. "BUG: " messages are never fine.
inline void CheckEnding(int status, const std::vector<const char*>& prefixes) {
  if (status == -1) return;
  if (status != 5) std::abort();
  size_t at = Captured.find("Program Error: *** ");
  if (at == std::string::npos) std::abort();
  std::string message = Captured.substr(at + 19);
  for (const char* p : prefixes)
    if (message.rfind(p, 0) == 0) return;
  std::fprintf(stderr, "unexpected message: %s\n", message.c_str());
  std::abort();
}

}  // namespace fuzz
