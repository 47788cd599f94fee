"""The session facts the authentication server issues and the trade gateway checks.

The two servers run as separate processes: the authentication server appends one JSON line
{"investor_id", "session_id", "session_key"} per passed log-in to a file both are given
(--session-file, created with mode 0600), and the gateway reads the file again for every check, so
a log-in is known to the gateway as soon as its answer has been sent.
"""

import json
import os
import threading


class SessionBook:
    def __init__(self, path):
        self.path = path
        self._lock = threading.Lock()

    def issue(self, investor_id, session_id, session_key):
        if not self.path:
            return
        line = json.dumps({"investor_id": investor_id, "session_id": session_id, "session_key": session_key})
        with self._lock:
            fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
            with os.fdopen(fd, "w", encoding="utf-8") as handle:
                handle.write(line + "\n")

    def issued(self):
        """Every session issued so far, as (investor id, session id, session key) tuples."""
        if not self.path or not os.path.exists(self.path):
            return set()
        found = set()
        with open(self.path, encoding="utf-8") as handle:
            for line in handle:
                try:
                    entry = json.loads(line)
                    found.add((entry["investor_id"], entry["session_id"], entry["session_key"]))
                except (ValueError, KeyError, TypeError):
                    continue  # a line being written, or not ours
        return found
