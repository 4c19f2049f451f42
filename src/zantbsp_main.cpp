// The entry of the command-line node builder: hands over to the shell.
#include "shell/zantbsp.h"

int main(int argc, char** argv) { return ZantBspMain(argc, argv); }
