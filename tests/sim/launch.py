"""Starts a simulator as a subprocess and reads its READY line (used by the Python tests).

Secret options (SECRET_OPTIONS) given to SimProcess reach the simulator in 0600 files, never on its
command line."""

import json
import os
import select
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Options whose value is a secret. SimProcess hands each to the simulator in a file of its own
# (mode 0600, in the simulator's private folder) as OPTION-file, never on the command line.
SECRET_OPTIONS = ("--rc4-key", "--token", "--password", "--session-key")


def write_secret(folder, option, value):
    """Writes value into a new 0600 file in folder; returns its path."""
    path = os.path.join(folder, option.lstrip("-") + ".secret")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as handle:
        handle.write(value)
    return path


def secrets_to_files(args, folder):
    """args with each secret option's value moved into a file: --token T becomes --token-file F."""
    out = []
    words = [str(a) for a in args]
    k = 0
    while k < len(words):
        if words[k] in SECRET_OPTIONS and k + 1 < len(words):
            out += [words[k] + "-file", write_secret(folder, words[k], words[k + 1])]
            k += 2
        else:
            out.append(words[k])
            k += 1
    return out


def read_ready(proc):
    """Reads the READY line of a simulator started with stdout=PIPE; returns its ports.

    There is no deadline: a loaded machine may take long to start python, so the wait lasts as
    long as the simulator runs and fails as soon as it ends."""
    line = b""
    while not line.endswith(b"\n"):
        readable, _, _ = select.select([proc.stdout], [], [], 1.0)
        if not readable:
            if proc.poll() is not None:
                raise RuntimeError("simulator ended before READY")
            continue
        chunk = os.read(proc.stdout.fileno(), 256)
        if not chunk:
            raise RuntimeError("simulator ended before READY")
        line += chunk
    words = line.decode("ascii").splitlines()[0].split()
    if not words or words[0] != "READY":
        raise RuntimeError("unexpected first line %r" % line)
    return [int(w) for w in words[1:]]


def stop_process(proc):
    """Ends a simulator started with --watch-stdin: closes its stdin, kills it after 5 s."""
    if proc.poll() is None:
        try:
            proc.stdin.close()
        except OSError:
            pass
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    for stream in (proc.stdin, proc.stdout):
        if stream is not None and not stream.closed:
            stream.close()


class SimProcess:
    """One running simulator: its ports, its record file and its stderr log."""

    def __init__(self, script, *args):
        self._dir = tempfile.TemporaryDirectory(prefix="sim-")
        self.record_path = os.path.join(self._dir.name, "record.jsonl")
        self.log_path = os.path.join(self._dir.name, "stderr.log")
        command = [sys.executable, os.path.join(HERE, script), "--record", self.record_path, "--watch-stdin"]
        command += secrets_to_files(args, self._dir.name)
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log)
        try:
            self.ports = read_ready(self.proc)
        except RuntimeError as exc:
            stop_process(self.proc)
            message = "%s %s: %s" % (script, exc, self.stderr())
            self.stop()
            raise RuntimeError(message) from None
        self.port = self.ports[0] if self.ports else None  # the delay line has none

    def records(self, event=None):
        if not os.path.exists(self.record_path):
            return []
        with open(self.record_path, encoding="utf-8") as handle:
            entries = [json.loads(line) for line in handle if line.strip()]
        return [e for e in entries if event is None or e["event"] == event]

    def wait_records(self, event, count=1, timeout=60.0):
        """The records of event once there are count of them; what there is after timeout seconds
        (generous: a wait for what must come returns as soon as it does)."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.records(event)
            if len(found) >= count or time.monotonic() > deadline:
                return found
            time.sleep(0.01)

    def stderr(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as handle:
            return handle.read()

    def stop(self):
        if self._dir is None:
            return
        stop_process(self.proc)
        self._log.close()
        self._dir.cleanup()
        self._dir = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
