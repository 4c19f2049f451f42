// The entry of the command-line node builder: hands over to the shell.
#include "platform/signals.h"
#include "programs/zantbsp.h"

int main(int argc, char** argv) {
  // Stopped while it writes, it leaves no temporary file beside the target.
  EndAtStopSignals();
  return ZantBspMain(argc, argv);
}
