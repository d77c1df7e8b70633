"""Ends the processes a test started, and only those: each comes as PID:START, START being the
process's start time (clock ticks since boot, field 22 of /proc/PID/stat) when the test took
it. A PID alone may name another test's process once the first has ended; a pidfd opened and
then checked against the start time names one process for good, so the signals go to that one.

Usage: end_processes.py [--signal NAME] [--grace SECONDS] PID:START ...
Sends the signal (TERM by default) in the order given, waits up to the grace for them to end,
then sends KILL to those still running (no KILL when the grace is 0)."""
import argparse, os, select, signal, time


def start_time(pid):
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rindex(b")") + 2:].split()[19].decode()


def open_if_ours(entry):
    pid, _, start = entry.partition(":")
    try:
        fd = os.pidfd_open(int(pid))
    except (OSError, ValueError):
        return None
    # Checked after the pidfd is open: from here on the PID cannot pass to another process.
    if start_time(int(pid)) != start:
        os.close(fd)
        return None
    return fd


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--signal", default="TERM")
    ap.add_argument("--grace", type=float, default=5.0)
    ap.add_argument("entries", nargs="*")
    args = ap.parse_args()
    sig = getattr(signal, "SIG" + args.signal)
    fds = [fd for fd in map(open_if_ours, args.entries) if fd is not None]
    for fd in fds:
        try:
            signal.pidfd_send_signal(fd, sig)
        except ProcessLookupError:
            pass
    if args.grace <= 0:
        return
    deadline = time.monotonic() + args.grace
    running = set(fds)
    poller = select.poll()
    for fd in running:
        poller.register(fd, select.POLLIN)
    while running:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        for fd, _ in poller.poll(left * 1000):
            running.discard(fd)
            poller.unregister(fd)
    for fd in running:
        try:
            signal.pidfd_send_signal(fd, signal.SIGKILL)
        except ProcessLookupError:
            pass


if __name__ == "__main__":
    main()
