// The configuration file and the command line on arbitrary input: the
// first piece is the configuration file, the second is cut at NUL bytes
// into the command-line arguments. A malformed file or option must end
// with the program's message (FatalError) or the usage text, never touch
// memory it does not own.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "services/settings.h"

namespace {

const std::vector<const char*> Messages = {"invalid value for option ", "invalid line in ", "Invalid option in ",
                                           "options must start with ", "invalid argument: ",
                                           "missing argument after ", "out of memory"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  fuzz::SetUpProgram();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> p = fuzz::Pieces(data, size, 2);
  fuzz::WriteFile("ZANT.INI", p[0].data(), p[0].size());
  // The arguments live on, as the program's own argv does: options keep
  // pointers into them.
  static std::vector<std::string> argumentText;
  argumentText.clear();
  std::string current;
  for (uint8_t c : p[1]) {
    if (c == 0) {
      argumentText.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  if (!current.empty()) argumentText.push_back(current);
  std::vector<char*> argv;
  for (std::string& a : argumentText) argv.push_back(a.data());
  argv.push_back(nullptr);

  int status = fuzz::Run([&] {
    ResetSettings();
    ReadConfigFile("ZANT.INI");
    ApplyCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
  });
  if (status != 0) fuzz::CheckEnding(status, Messages);   // 0: the usage text was asked for
  return 0;
}
