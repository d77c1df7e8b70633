// Program entry.
#include "app/Startup.h"
#include "commandline/CommandLine.h"

int main(int argc, char** argv) {
    // Tests for presence, so an exit code of 0 also ends here.
    if (const auto rc = answerCommandLine(argc, argv))
        return *rc;
    return runTivoket(argc, argv);
}
