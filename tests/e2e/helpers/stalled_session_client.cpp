// A session client that joins the session of SESSION_MANAGER and never answers a request to
// save: the session manager then waits for it, with the other clients' answers in.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <cstdio>
#include <poll.h>

namespace {
void ignore(SmcConn, SmPointer) {}
void ignoreSave(SmcConn, SmPointer, int, Bool, int, Bool) {}
} // namespace

int main() {
    SmcCallbacks callbacks{};
    callbacks.save_yourself.callback = ignoreSave;
    callbacks.die.callback = ignore;
    callbacks.save_complete.callback = ignore;
    callbacks.shutdown_cancelled.callback = ignore;
    char* id = nullptr;
    char error[256] = {};
    SmcConn smc = SmcOpenConnection(nullptr, nullptr, SmProtoMajor, SmProtoMinor,
                                    SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                                        SmcShutdownCancelledProcMask,
                                    &callbacks, nullptr, &id, sizeof error, error);
    if (!smc) {
        std::fprintf(stderr, "stalled_session_client: %s\n", error);
        return 1;
    }
    std::printf("%s\n", id);
    std::fflush(stdout);
    IceConn ice = SmcGetIceConnection(smc);
    pollfd fd{IceConnectionNumber(ice), POLLIN, 0};
    while (::poll(&fd, 1, -1) >= 0)
        if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError)
            return 0;
    return 0;
}
