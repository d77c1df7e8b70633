// Program entry.
#include "app/Startup.h"

int main(int argc, char** argv) { return runTivoket(argc, argv); }
