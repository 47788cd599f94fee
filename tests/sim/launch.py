"""Starts a simulator as a subprocess and reads its READY line (used by the Python tests)."""

import json
import os
import select
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class SimProcess:
    """One running simulator: its ports, its record file and its stderr log."""

    def __init__(self, script, *args, timeout=10.0):
        self._dir = tempfile.TemporaryDirectory(prefix="sim-")
        self.record_path = os.path.join(self._dir.name, "record.jsonl")
        self.log_path = os.path.join(self._dir.name, "stderr.log")
        command = [sys.executable, os.path.join(HERE, script), "--record", self.record_path, "--watch-stdin"]
        command += [str(a) for a in args]
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log)
        self.ports = self._read_ready(timeout)
        self.port = self.ports[0]

    def _read_ready(self, timeout):
        deadline = time.monotonic() + timeout
        line = b""
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            readable, _, _ = select.select([self.proc.stdout], [], [], max(left, 0))
            if not readable:
                self.stop()
                raise RuntimeError("no READY line within %.1f s" % timeout)
            chunk = os.read(self.proc.stdout.fileno(), 256)
            if not chunk:
                self.stop()
                raise RuntimeError("simulator ended before READY: %s" % self.stderr())
            line += chunk
        words = line.decode("ascii").splitlines()[0].split()
        if not words or words[0] != "READY":
            self.stop()
            raise RuntimeError("unexpected first line %r" % line)
        return [int(w) for w in words[1:]]

    def records(self, event=None):
        if not os.path.exists(self.record_path):
            return []
        with open(self.record_path, encoding="utf-8") as handle:
            entries = [json.loads(line) for line in handle if line.strip()]
        return [e for e in entries if event is None or e["event"] == event]

    def wait_records(self, event, count=1, timeout=5.0):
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
        if self.proc.poll() is None:
            self.proc.stdin.close()  # --watch-stdin ends it
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self._log.close()
        self._dir.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
