#!/usr/bin/env python3
"""A stand-in for traceroute that the network checker's tests put first on PATH as "traceroute".

    traceroute -- ADDRESS

It records its arguments and prints hop lines. The caller's argument list is fixed, so the
switches come from the environment:

    TRACEROUTE_STANDIN_RECORD  a file that gets one JSON line per run: {"args": [...], "pid": N,
                               "child": N or null, "fds": {number: target}}
    TRACEROUTE_STANDIN_MODE    "" (default): HOPS hop lines, exit 0
                               "slow": HOPS hop lines, DELAY seconds apart
                               "endless": hop lines without end
                               "hang": one line, then never ends (nor does a child it starts,
                               which keeps the output open too)
                               "fail": an error line on stderr, exit 2 at once
    TRACEROUTE_STANDIN_HOPS    number of hop lines (default 3)
    TRACEROUTE_STANDIN_DELAY   seconds between slow lines (default 0.05)

Every hop line names the address and its number: " <n>  hop<n>.<address> (10.255.0.<n>)  ...".
"""

import json
import os
import subprocess
import sys
import time


def hop_line(address, number):
    return " %d  hop%d.%s (10.255.%d.%d)  0.101 ms  0.102 ms  0.103 ms\n" % (
        number, number, address, (number >> 8) & 255, number & 255)


def open_fds():
    """The descriptors this process holds: number -> what it refers to."""
    fds = {}
    for name in os.listdir("/proc/self/fd"):
        try:
            fds[name] = os.readlink("/proc/self/fd/" + name)
        except OSError:
            pass  # the listing's own descriptor, closed by now
    return fds


def record(args, child=None):
    path = os.environ.get("TRACEROUTE_STANDIN_RECORD")
    if path:
        fds = open_fds()
        with open(path, "a", encoding="utf-8") as handle:
            handle.write(json.dumps({"args": args, "pid": os.getpid(), "child": child, "fds": fds}) + "\n")


def main(argv):
    args = argv[1:]
    mode = os.environ.get("TRACEROUTE_STANDIN_MODE", "")
    hops = int(os.environ.get("TRACEROUTE_STANDIN_HOPS", "3"))
    delay = float(os.environ.get("TRACEROUTE_STANDIN_DELAY", "0.05"))
    address = args[-1] if args else ""
    if mode == "fail":
        record(args)
        sys.stderr.write("traceroute: unknown host %s\n" % address)
        return 2
    if mode == "hang":
        child = subprocess.Popen(["sleep", "100000"])  # inherits the output pipe
        record(args, child.pid)
        sys.stdout.write("traceroute to %s (%s), 30 hops max, 60 byte packets\n" % (address, address))
        sys.stdout.flush()
        while True:
            time.sleep(3600)
    record(args)
    out = sys.stdout
    out.write("traceroute to %s (%s), 30 hops max, 60 byte packets\n" % (address, address))
    out.flush()
    number = 1
    while mode == "endless" or number <= hops:
        out.write(hop_line(address, number))
        if mode == "slow":
            out.flush()
            time.sleep(delay)
        number += 1
    out.flush()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except BrokenPipeError:
        sys.exit(1)
