// Program entry.
#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    if (const auto rc = answerCommandLine(argc, argv))
        return *rc;
    return runTivoket(argc, argv);
}
