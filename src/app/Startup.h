// Start-up: the single-instance lock, the real backends, the eight windows in order, the loop.
#pragma once

int runTivoket(int argc, char** argv);
