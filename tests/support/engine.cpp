#include "support/engine.h"

#include <fstream>
#include <vector>

#include "support/testenv.h"

void WriteWalkingDemo(const std::string& path, int episode, int mission, int tics, bool turning) {
  std::vector<unsigned char> demo = {109, 2, static_cast<unsigned char>(episode),
                                     static_cast<unsigned char>(mission), 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int tic = 0; tic < tics; tic++)
    demo.insert(demo.end(), {25, 0, static_cast<unsigned char>(turning && tic % 10 == 0 ? 0xFF : 0), 0});
  demo.push_back(0x80);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(demo.data()), long(demo.size()));
}

int RunEngine(const std::string& dir, const std::string& arguments, std::string* log) {
  const int status = Shell("cd '" + dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " +
                           EngineProgram + " " + arguments + " >engine.log 2>&1");
  *log = FileText(dir + "/engine.log");
  return status;
}
