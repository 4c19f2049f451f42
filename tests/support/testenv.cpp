/*
 * Enters a new directory made by mkdtemp, and leaves it again before deleting it.
 */
#include "support/testenv.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/zant-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path = tmpl;
  oldCwd = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overloads report failure without throwing from the destructor.
  std::filesystem::current_path(oldCwd, ec);
  std::filesystem::remove_all(path, ec);
}
