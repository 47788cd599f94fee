#!/usr/bin/env python3
"""The README's run command end to end, as a user runs it, on a virtual X display of its own:
scripts/run.sh --no-build against this build starts the simulated broker with a demo account and
the client; the driver reads the printed account, types the password into the log-in window (whose
user name the stored settings filled in) with xdotool and presses Enter, confirms the settlement
statement, finds the stand-in window, and sends "close" to the client's socket: the client ends
with code 0 and the broker with it. The broker's records must show the demo user's passed log-in,
the statement list (2069) and its confirmation (2070); the windows are grabbed and compared with
references; no process of the run may be left.

    run_command_test.py --repo DIR --build-dir DIR --shot WINDOW_SHOT --references DIR [--timings FILE]

The driver starts Xvfb itself with -displayfd, which picks a free display number atomically (two
"xvfb-run -a" started at once can pick the same one), and ends it at the end.

Waits are on conditions with generous limits; nothing is checked by sleeping. Every process the
run starts is in the session of run.sh or listed by the broker; all are ended (by their ids) at the
end, whatever happened.
"""

import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
LIMIT = 120.0  # seconds: only a hung run reaches it


def wait_for(condition, what, limit=LIMIT):
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for %s" % what)
        time.sleep(0.05)


def processes():
    """(pid, name, state, parent, session) of every process."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="utf-8", errors="replace") as handle:
                stat = handle.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        found.append((int(entry), stat[stat.index("(") + 1:stat.rindex(")")], fields[0], int(fields[1]),
                      int(fields[3])))
    return found


def session_processes(sid):
    """The ids of the living processes of a session."""
    return [pid for pid, _, state, _, session in processes() if session == sid and state != "Z"]


def alive(pid):
    return any(p == pid and state != "Z" for p, _, state, _, _ in processes())


def children_named(parent, name):
    return [pid for pid, comm, state, ppid, _ in processes() if comm == name and ppid == parent and state != "Z"]


def xdotool(*words):
    result = subprocess.run(["xdotool"] + list(words), capture_output=True, text=True, timeout=30)
    return result.stdout.split()


def visible_window(pid=None, name=None):
    """The newest visible window of the process (or with exactly that name), or None."""
    words = ["search", "--onlyvisible"]
    words += ["--pid", str(pid)] if pid is not None else ["--name", "^%s$" % name]
    found = xdotool(*words)
    return found[-1] if found else None


def window_name(window):
    result = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True, timeout=30)
    return result.stdout.strip()


def read_records(path):
    records = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                try:
                    records.append(json.loads(line))
                except ValueError:
                    pass
    return records


class RunCommandTest(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("XDG_DATA_HOME") or tempfile.gettempdir()
        os.makedirs(base, exist_ok=True)
        self.scratch = tempfile.mkdtemp(prefix="run-command-", dir=base)
        self.home = os.path.join(self.scratch, "home")
        # Sockets live in the runtime folder: a short one of the system's temporary folder, since a
        # socket path has at most 107 bytes and the build may sit deep.
        self.runtime = tempfile.mkdtemp(prefix="qv-rc-")
        self.addCleanup(shutil.rmtree, self.runtime, True)
        self.shots = os.path.join(self.scratch, "shots")
        os.makedirs(self.shots)
        self.run = None
        self.server_pids = []

    def tearDown(self):
        # Whatever happened: every process of the run's session and every server the broker listed
        # is ended by its id.
        if self.run is not None:
            for pid in session_processes(self.run.pid) + self.server_pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            self.run.wait(30)
            self.run.stdout.close()

    def shot(self, window, name):
        actual = os.path.join(self.shots, name + ".png")
        reference = os.path.join(ARGS.references, name + ".png")
        result = subprocess.run([ARGS.shot, window, actual, reference], capture_output=True, text=True,
                                timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime))
        self.assertEqual(result.returncode, 0, "%s %s (see %s)" % (result.stdout, result.stderr, actual))

    def read_line(self, prefix):
        while True:
            line = self.run.stdout.readline()
            if not line:
                self.fail("run.sh ended before printing %r" % prefix)
            if line.startswith(prefix):
                return line.strip()

    def test_log_in_confirm_and_close(self):
        timings = {}
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("QT_QPA_PLATFORM", None)
        # In the sanitizer build the leak check at the client's exit stops every thread of the
        # program, Qt's display threads under Xvfb among them; its tracer was seen to crash there
        # on a busy machine and abort a client that had ended well. Leaks are checked by the
        # client's offscreen suites; here the exit code is what counts.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        started = time.monotonic()
        self.run = subprocess.Popen([os.path.join(ARGS.repo, "scripts", "run.sh"), "--no-build", "--build-dir",
                                     ARGS.build_dir, "--home", self.home, "--demo-user", "DEMO01"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True, env=env,
                                    start_new_session=True)
        _, user, password = self.read_line("DEMO ").split(" ")
        self.assertEqual(user, "DEMO01")
        with open(os.path.join(self.home, "broker", "servers.json"), encoding="utf-8") as handle:
            servers = json.load(handle)["servers"]
        self.server_pids = [server["pid"] for server in servers.values()]
        client = wait_for(lambda: children_named(self.run.pid, "client"), "the client's start")[0]
        timings["broker_ready"] = time.monotonic() - started

        # The log-in window: the stored user name is filled in and has the focus; Enter moves to
        # the password, Enter again logs in.
        login = wait_for(lambda: visible_window(pid=client) or self.assertTrue(alive(client), "the client ended"),
                         "the log-in window")
        timings["login_shown"] = time.monotonic() - started
        self.shot(login, "login-dialog")
        xdotool("windowfocus", "--sync", login)
        xdotool("key", "--clearmodifiers", "Return")
        xdotool("type", "--delay", "20", password)
        entered = time.monotonic()
        xdotool("key", "--clearmodifiers", "Return")

        # The statement: confirmed with Enter (its default button is "确认").
        statement = wait_for(lambda: visible_window(name="结算单"), "the settlement statement")
        timings["enter_to_statement"] = time.monotonic() - entered
        self.shot(statement, "statement")
        xdotool("windowfocus", "--sync", statement)
        xdotool("key", "--clearmodifiers", "Return")

        main = wait_for(lambda: visible_window(name="岫澜期货交易系统"), "the stand-in window")
        self.shot(main, "standin-window")

        # "close" on the client's socket ends the client with 0, and run.sh stops the broker.
        path = os.path.join(self.runtime, "Morvenia_Varnix2.%d.sock" % client)
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
            sock.connect(path)
            sock.sendall(b"close\n")
        self.assertEqual(self.run.wait(LIMIT), 0)
        wait_for(lambda: not session_processes(self.run.pid), "the run's processes to end", 30)
        wait_for(lambda: not any(alive(pid) for pid in self.server_pids), "the servers to end", 30)

        # The broker's records: the demo user's passed log-in, the statement list, then its
        # confirmation for the statement's user and day.
        folder = os.path.join(self.home, "broker")
        logins = [r for r in read_records(os.path.join(folder, "auth.jsonl"))
                  if r.get("request", {}).get("user") == "DEMO01"]
        self.assertIn("passed", [r.get("answer") for r in logins], logins)
        gateway = [r for r in read_records(os.path.join(folder, "trade_gateway.jsonl")) if "json" in r]
        codes = [r["json"][0] for r in gateway if isinstance(r["json"], list) and r["json"]]
        self.assertIn(2069, codes)
        self.assertIn(2070, codes)
        self.assertLess(codes.index(2069), codes.index(2070))
        listed = next(r["json"] for r in gateway if r["json"][0] == 2069)
        confirmed = next(r["json"] for r in gateway if r["json"][0] == 2070)
        self.assertEqual(confirmed[-1][0], listed[-1][0])  # the same user
        if ARGS.timings:
            with open(ARGS.timings, "w", encoding="utf-8") as handle:
                json.dump(timings, handle)


def start_display():
    """Xvfb on a free display; (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end) as handle:
        number = handle.readline().strip()
    if not number:
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repo", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--shot", required=True)
    parser.add_argument("--references", required=True)
    parser.add_argument("--timings")
    ARGS, rest = parser.parse_known_args()
    xvfb, display = start_display()
    os.environ["DISPLAY"] = display
    os.environ.pop("XAUTHORITY", None)
    try:
        passed = unittest.main(argv=[sys.argv[0]] + rest, exit=False).result.wasSuccessful()
    finally:
        xvfb.terminate()
        xvfb.wait(30)
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main()
