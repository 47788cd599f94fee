#!/usr/bin/env python3
"""The run command's speed, as a user meets it, against the same log-in driven headless, in one run:

    python3 bench/run_command/run_command_bench.py --build-dir build [--rounds 5]   (on an X display)

Each round starts the simulated broker with a demo account and then
  headless: headless_login in the run's data folder: its start to the trading library's start
            ("ready"), and LoginServer to the log-in's end ("done");
  dialog:   the run command's driver (tests/e2e/run_command/run_command_test.py, build skipped):
            the client's start to the log-in window shown, and Enter to the statement shown, less
            one 40 ms tick of the log-in timer (the wait before LoginServer is called).
Medians in milliseconds and the dialog's excess over the headless figures (goal: within 300 ms).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
TICK_MS = 40


def headless(build, scratch):
    home = os.path.join(scratch, "headless")
    root = os.path.join(home, "Norbeam", "Game")
    os.makedirs(root)
    broker = subprocess.Popen([sys.executable, os.path.join(REPO, "tests", "sim", "broker.py"), "--client-root",
                               root, "--demo-user", "BENCH01"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True)
    try:
        user = password = None
        for line in broker.stdout:
            if line.startswith("DEMO "):
                _, user, password = line.split()
            if line.startswith("READY"):
                break
        env = dict(os.environ, XDG_DATA_HOME=home, XDG_RUNTIME_DIR=scratch)
        out = subprocess.run([os.path.join(build, "bin", "headless_login"), user, password], env=env,
                             capture_output=True, text=True, timeout=120).stdout.split("\n")
        ready = float(out[0].split()[1])
        done = float(out[1].split()[1])
        return ready, done
    finally:
        broker.stdin.close()
        broker.wait(30)


def dialog(build, scratch):
    timings = os.path.join(scratch, "timings.json")
    references = os.path.join(scratch, "references")
    env = dict(os.environ, QV_UPDATE_REFERENCES="1", XDG_DATA_HOME=os.path.join(scratch, "dialog"))
    subprocess.run([sys.executable, os.path.join(REPO, "tests", "e2e", "run_command", "run_command_test.py"),
                    "--repo", REPO, "--build-dir", build, "--shot", os.path.join(build, "bin", "window_shot"),
                    "--references", references, "--timings", timings], env=env, check=True,
                   capture_output=True, timeout=300)
    with open(timings, encoding="utf-8") as handle:
        t = json.load(handle)
    return (t["login_shown"] - t["broker_ready"]) * 1000, t["enter_to_statement"] * 1000 - TICK_MS


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(REPO, "build"))
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    rows = []
    for _ in range(args.rounds):
        with tempfile.TemporaryDirectory(prefix="run-command-bench-") as scratch:
            rows.append(headless(build, scratch) + dialog(build, scratch))
    median = [statistics.median(column) for column in zip(*rows)]
    print("medians of %d rounds (ms)" % args.rounds)
    print("  start:  headless ready %8.1f   dialog shown     %8.1f   excess %+8.1f" %
          (median[0], median[2], median[2] - median[0]))
    print("  log-in: headless done  %8.1f   statement shown  %8.1f   excess %+8.1f" %
          (median[1], median[3], median[3] - median[1]))


if __name__ == "__main__":
    main()
