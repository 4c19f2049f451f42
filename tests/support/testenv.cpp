#include "support/testenv.h"

#include <sys/stat.h>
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

std::string MissingConfigWarning(const std::string& program) {
  namespace fs = std::filesystem;
  // The sample the program names: beside its installed manual, or at the top
  // of the source tree above its build directory.
  fs::path parent = fs::canonical(program).parent_path().parent_path();
  std::string sample = "the ZANT.INI that comes with the manual";
  for (const fs::path& p : {parent / "share/doc/zant/ZANT.INI", parent / "ZANT.INI"})
    if (fs::exists(p)) {
      sample = p.string();
      break;
    }
  return "Warning: Configuration file not found (ZANT.INI)\n         nor " + TestConfigHome() +
         "/zant/ZANT.INI; a sample with every option is " + sample + "\n";
}

std::string TestConfigHome() {
  const char* home = std::getenv("XDG_CONFIG_HOME");
  return home ? home : "";
}

void UseTestConfigHome() {
  static char tmpl[] = "/tmp/zant-config-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  chmod(tmpl, 0755);
  setenv("XDG_CONFIG_HOME", tmpl, 1);
  // Removed by the process that made it, not by a forked child's exit.
  static pid_t maker = getpid();
  std::atexit([] {
    std::error_code ec;
    if (getpid() == maker) std::filesystem::remove_all(tmpl, ec);
  });
}
