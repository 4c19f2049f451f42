#include "shell/startup.h"

int main(int argc, char** argv) { return ZantMain(argc, argv); }
