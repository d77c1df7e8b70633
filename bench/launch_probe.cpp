// Starts a program and reports, from the X server's side, how long after the exec its
// notification-area icon sat embedded in the tray host and its first top-level window was
// mapped. A window is the program's by its _NET_WM_PID; the icon counts as embedded once a
// window of the program is viewable inside the tray host's window tree.
//
// Usage: launch_probe [--tray WINDOW | --items FILE] [--window] [--timeout SECONDS] [--log FILE] -- PROGRAM
// [ARGS...] With --items (a StatusNotifierItem panel, which draws the icon where X cannot see it) the icon
// counts as there once FILE, where the panel's watcher writes each registration, grew. Prints "pid=P
// icon_ms=T window_ms=T" (-1 for what was not awaited or did not come) and exits; the program keeps running.
//
// Or: launch_probe --watch PID --at EPOCH_MS [--timeout SECONDS]
// waits for a top-level window of the running program PID to become viewable (one viewable
// already when the watch begins does not count) and prints "window_ms=T", T measured from the
// wall-clock moment EPOCH_MS (-1 when none came).
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t w) {
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!r)
        return out;
    const xcb_window_t* kids = xcb_query_tree_children(r);
    out.assign(kids, kids + xcb_query_tree_children_length(r));
    std::free(r);
    return out;
}

// The windows among `windows` that belong to pid and are viewable (requests pipelined).
bool anyViewableOf(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, xcb_atom_t pidAtom,
                   uint32_t pid) {
    std::vector<xcb_get_property_cookie_t> props;
    std::vector<xcb_get_window_attributes_cookie_t> attrs;
    props.reserve(windows.size());
    attrs.reserve(windows.size());
    for (const xcb_window_t w : windows) {
        props.push_back(xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
        attrs.push_back(xcb_get_window_attributes(c, w));
    }
    bool found = false;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(c, props[i], nullptr);
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, attrs[i], nullptr);
        if (p && a && xcb_get_property_value_length(p) == 4 &&
            *static_cast<uint32_t*>(xcb_get_property_value(p)) == pid &&
            a->map_state == XCB_MAP_STATE_VIEWABLE)
            found = true;
        std::free(p);
        std::free(a);
    }
    return found;
}

std::vector<xcb_window_t> subtree(xcb_connection_t* c, xcb_window_t top) {
    std::vector<xcb_window_t> all;
    std::vector<xcb_window_t> level{top};
    for (int depth = 0; depth < 6 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (const xcb_window_t w : level)
            for (const xcb_window_t k : children(c, w))
                next.push_back(k);
        all.insert(all.end(), next.begin(), next.end());
        level.swap(next);
    }
    return all;
}

} // namespace

// A window of a program that runs already, measured from a moment of the wall clock.
int watch(uint32_t pid, double atMs, double timeout) {
    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "launch_probe: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const auto wallMs = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const timespec pause{0, 1000000};
    std::vector<xcb_window_t> before;
    for (const xcb_window_t w : children(c, root))
        if (anyViewableOf(c, {w}, pidAtom, pid))
            before.push_back(w);
    const auto isNew = [&before](xcb_window_t w) {
        for (const xcb_window_t b : before)
            if (b == w)
                return false;
        return true;
    };
    double windowMs = -1;
    while (wallMs() < atMs + timeout * 1000) {
        std::vector<xcb_window_t> fresh;
        for (const xcb_window_t w : children(c, root))
            if (isNew(w))
                fresh.push_back(w);
        if (anyViewableOf(c, fresh, pidAtom, pid)) {
            windowMs = wallMs() - atMs;
            break;
        }
        nanosleep(&pause, nullptr);
    }
    std::printf("window_ms=%.1f\n", windowMs);
    xcb_disconnect(c);
    return windowMs < 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--watch" && std::string(argv[3]) == "--at") {
        const double timeout = argc >= 7 && std::string(argv[5]) == "--timeout" ? std::atof(argv[6]) : 90;
        return watch(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), std::atof(argv[4]), timeout);
    }
    xcb_window_t tray = 0;
    const char* items = nullptr;
    bool wantWindow = false;
    double timeout = 20;
    const char* log = "/dev/null";
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tray" && i + 1 < argc)
            tray = static_cast<xcb_window_t>(std::strtoul(argv[++i], nullptr, 0));
        else if (a == "--items" && i + 1 < argc)
            items = argv[++i];
        else if (a == "--window")
            wantWindow = true;
        else if (a == "--timeout" && i + 1 < argc)
            timeout = std::atof(argv[++i]);
        else if (a == "--log" && i + 1 < argc)
            log = argv[++i];
        else if (a == "--") {
            ++i;
            break;
        } else {
            std::fprintf(stderr, "launch_probe: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: launch_probe [--tray WINDOW] [--window] [--timeout S] -- PROGRAM...\n");
        return 2;
    }

    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "launch_probe: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");

    const auto sizeOf = [](const char* file) {
        struct stat st {};
        return file && ::stat(file, &st) == 0 ? static_cast<long long>(st.st_size) : 0LL;
    };
    const long long itemsAtStart = sizeOf(items);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        // The program's output must not hold the caller's pipe open after this probe ends.
        const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        setsid();
        execvp(argv[i], argv + i);
        std::_Exit(127);
    }

    const auto ms = [&start] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    double iconMs = -1;
    double windowMs = -1;
    const timespec pause{0, 1000000};
    while (ms() < timeout * 1000) {
        if (tray && iconMs < 0 && anyViewableOf(c, subtree(c, tray), pidAtom, static_cast<uint32_t>(pid)))
            iconMs = ms();
        if (items && iconMs < 0 && sizeOf(items) > itemsAtStart)
            iconMs = ms();
        if (wantWindow && windowMs < 0 &&
            anyViewableOf(c, children(c, root), pidAtom, static_cast<uint32_t>(pid)))
            windowMs = ms();
        if ((!(tray || items) || iconMs >= 0) && (!wantWindow || windowMs >= 0))
            break;
        nanosleep(&pause, nullptr);
    }
    std::printf("pid=%d icon_ms=%.1f window_ms=%.1f\n", static_cast<int>(pid), iconMs, windowMs);
    xcb_disconnect(c);
    return ((tray || items) && iconMs < 0) || (wantWindow && windowMs < 0) ? 1 : 0;
}
