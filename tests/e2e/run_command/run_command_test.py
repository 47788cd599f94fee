#!/usr/bin/env python3
"""The README's run command end to end, as a person runs it, on a virtual X display of its own:
scripts/run.sh --no-build against this build starts the simulated broker with a demo account and
the client; the driver follows the steps the terminal prints, key by key with xdotool (Enter in
the filled-in user name, the printed password, Enter; Enter on the statement), and ends the
client with SIGTERM: it leaves by its own quit (exit lines in its log, no socket left) with code
0, and the broker ends with it. A second run on the same folder is refused meanwhile. The password
must appear in no file of the run but the broker's secrets; nothing may be written to the user's
home or temporary folder. The windows are grabbed, compared with references, and the contrast of
their texts measured (at least 4.5:1); the broker's records show the passed log-in, the statement
list (2069) and its confirmation (2070); no process of the run may be left.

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
import re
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


# Text areas of the log-in window (its controls' places, 680 x 410): every text drawn there.
LOGIN_TEXTS = ["user_name=450,84,134,28", "ui_list=450,222,134,28", "remember=412,186,80,20",
               "protect=540,186,80,20", "version=20,366,120,22", "log_in_caption=460,305,112,38"]
# Text areas of the statement window: the heading, a label, a value, a gain and a loss, the buttons.
STATEMENT_TEXTS = ["heading=300,6,320,26", "label=6,120,76,22", "balance=86,120,80,22",
                   "gain=86,166,80,22", "loss=250,166,80,22", "confirm=490,690,72,28",
                   "refuse=333,690,94,28"]
STANDIN_TEXTS = ["user=8,8,120,20"]


def files_under(folder):
    for base, _, names in os.walk(folder):
        for name in names:
            yield os.path.join(base, name)


class RunCommandTest(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("XDG_DATA_HOME") or tempfile.gettempdir()
        os.makedirs(base, exist_ok=True)
        self.scratch = tempfile.mkdtemp(prefix="run-command-", dir=base)
        # The run's folder: short, so that its runtime folder (lock and sockets, at most 107 bytes
        # a path) is inside it.
        self.home = tempfile.mkdtemp(prefix="qv-rc-")
        self.addCleanup(shutil.rmtree, self.home, True)
        # The user's own folders as the run sees them: nothing may be written there.
        self.user_home = os.path.join(self.scratch, "user-home")
        self.user_tmp = os.path.join(self.scratch, "user-tmp")
        os.makedirs(self.user_home)
        os.makedirs(self.user_tmp)
        self.runtime = tempfile.mkdtemp(prefix="qv-rc-shot-")  # the grabbing tool's own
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

    def shot(self, window, name, texts):
        """Grabs the window, compares it with its reference and measures its texts' contrast."""
        actual = os.path.join(self.shots, name + ".png")
        reference = os.path.join(ARGS.references, name + ".png")
        result = subprocess.run([ARGS.shot, window, actual, reference] + texts, capture_output=True, text=True,
                                timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime,
                                                     XDG_CACHE_HOME=os.path.join(self.scratch, "cache")))
        self.assertEqual(result.returncode, 0, "%s %s (see %s)" % (result.stdout, result.stderr, actual))
        sys.stderr.write(result.stdout)
        self.assertEqual(result.stdout.count(" contrast "), len(texts), result.stdout)

    def read_line(self, prefix):
        while True:
            line = self.run.stdout.readline()
            if not line:
                self.fail("run.sh ended before printing %r" % prefix)
            if line.startswith(prefix):
                return line.rstrip("\n")

    def run_env(self):
        env = dict(os.environ, HOME=self.user_home, TMPDIR=self.user_tmp)
        for name in ("QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            env.pop(name, None)
        # In the sanitizer build the leak check at the client's exit stops every thread of the
        # program, Qt's display threads under Xvfb among them; its tracer was seen to crash there
        # on a busy machine and abort a client that had ended well. Leaks are checked by the
        # client's offscreen suites; here the exit code is what counts.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        return env

    def run_command(self):
        return [os.path.join(ARGS.repo, "scripts", "run.sh"), "--no-build", "--build-dir", ARGS.build_dir,
                "--home", self.home, "--demo-user", "DEMO01"]

    def test_the_readme_run_followed_as_printed(self):
        timings = {}
        started = time.monotonic()
        self.run = subprocess.Popen(self.run_command(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    text=True, env=self.run_env(), start_new_session=True)
        _, user, password = self.read_line("DEMO ").split(" ")
        self.assertEqual(user, "DEMO01")
        # The steps as the terminal prints them, and where the lock folder is.
        self.read_line("In the log-in window")
        steps = []
        while True:
            line = self.read_line("")
            if line.startswith("The run's files are in "):
                break
            steps.append(line.strip())
        lock_folder = line.split("the client's lock and sockets in ", 1)[1].rstrip(").")
        self.assertTrue(lock_folder.startswith(self.home + "/"), line)
        with open(os.path.join(self.home, "broker", "servers.json"), encoding="utf-8") as handle:
            servers = json.load(handle)["servers"]
        self.server_pids = [server["pid"] for server in servers.values()]
        client = wait_for(lambda: children_named(self.run.pid, "client"), "the client's start")[0]
        timings["broker_ready"] = time.monotonic() - started

        login = wait_for(lambda: visible_window(pid=client) or self.assertTrue(alive(client), "the client ended"),
                         "the log-in window")
        timings["login_shown"] = time.monotonic() - started
        self.shot(login, "login-dialog", LOGIN_TEXTS)

        # A second run on the same folder is refused and names --home; the first one goes on.
        second = subprocess.Popen(self.run_command(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, env=self.run_env(), start_new_session=True)
        try:
            out, err = second.communicate(timeout=LIMIT)
        finally:
            for pid in session_processes(second.pid):  # a second run that was not refused
                os.kill(pid, signal.SIGKILL)
            second.wait(30)
        self.assertEqual(second.returncode, 1, err)
        self.assertIn("in use by another run", err)
        self.assertIn("--home DIR", err)
        self.assertNotIn("DEMO ", out)
        self.assertTrue(alive(client))

        # The steps, typed as a person reads them.
        self.assertEqual(len(steps), 3, steps)
        xdotool("windowfocus", "--sync", login)
        self.assertRegex(steps[0], r"^1\. press Enter \(the cursor moves to the password field\)")
        xdotool("key", "--clearmodifiers", "Return")
        typed = re.fullmatch(r"2\. type the password (\S+) and press Enter,", steps[1])
        self.assertIsNotNone(typed, steps[1])
        xdotool("type", "--delay", "20", typed.group(1))
        entered = time.monotonic()
        xdotool("key", "--clearmodifiers", "Return")
        self.assertRegex(steps[2], r"^3\. confirm the settlement statement with Enter")
        statement = wait_for(lambda: visible_window(name="结算单"), "the settlement statement")
        timings["enter_to_statement"] = time.monotonic() - entered
        self.shot(statement, "statement", STATEMENT_TEXTS)
        xdotool("windowfocus", "--sync", statement)
        xdotool("key", "--clearmodifiers", "Return")

        main = wait_for(lambda: visible_window(name="岫澜期货交易系统"), "the stand-in window")
        self.shot(main, "standin-window", STANDIN_TEXTS)
        self.assertEqual(os.listdir(self.user_home), [])
        with open("/proc/%d/environ" % client, "rb") as handle:
            environment = handle.read().decode("utf-8", "replace").split("\0")
        for name in ("XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            value = next((v.split("=", 1)[1] for v in environment if v.startswith(name + "=")), "")
            self.assertTrue(value.startswith(self.home), "%s=%s" % (name, value))
        self.assertTrue(any(name.endswith(".sock") for name in os.listdir(lock_folder)))

        # SIGTERM: the client quits as if its window were closed, and run.sh stops the broker.
        os.kill(client, signal.SIGTERM)
        self.assertEqual(self.run.wait(LIMIT), 0)
        wait_for(lambda: not session_processes(self.run.pid), "the run's processes to end", 30)
        wait_for(lambda: not any(alive(pid) for pid in self.server_pids), "the servers to end", 30)
        logs = ""
        for path in files_under(os.path.join(self.home, "Norbeam")):
            if path.endswith(".log"):
                with open(path, encoding="utf-8", errors="replace") as handle:
                    logs += handle.read()
        for line in ("[收到退出信号 (1), 按正常退出关闭]", "[实例锁已释放]"):
            self.assertIn(line, logs)
        self.assertEqual([name for name in os.listdir(lock_folder) if name.endswith(".sock")], [])

        # Nothing outside the run's folder: the user's home and temporary folder stay empty.
        self.assertEqual(os.listdir(self.user_home), [])
        self.assertEqual(os.listdir(self.user_tmp), [])

        # The password is nowhere but in the broker's own secret files.
        for path in files_under(self.home):
            if path.endswith(".secret") or os.path.basename(path) == "demo_accounts.json":
                continue
            with open(path, "rb") as handle:
                content = handle.read()
            for form in (password, password.upper()):
                self.assertNotIn(form.encode("ascii"), content, path)

        # The broker's records: the demo user's passed log-in, the statement list, then its
        # confirmation for the statement's user and day.
        folder = os.path.join(self.home, "broker")
        logins = [r for r in read_records(os.path.join(folder, "auth.jsonl"))
                  if r.get("request", {}).get("user") == "DEMO01"]
        self.assertEqual([r.get("answer") for r in logins], ["passed"], logins)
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
