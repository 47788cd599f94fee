"""The trade gateway's server notifications (pushes 10002-10006).

A test appends lines to the file given with --push-file; each line is one notification body (the
JSON array [type, ...], for example [2011, change id, user id, currency, amount]) and the gateway
sends [10002, body] to every connection whose gateway authentication (9) passed, in a frame of
that authentication's message type and flags.  A line {"push": code, "body": body} names its push
code (10002 to 10006) and is sent as [code, body]; another code is recorded as an error and skipped.  Lines written before a connection authenticated
are not sent to it again; an empty or unreadable line is recorded as an error and skipped.
Every push is recorded as a "push" event {conn, code, body}.
"""

import json
import os
import threading
import time

PUSH_NOTIFY = 10002
PUSH_CODES = range(10002, 10007)
POLL_SECONDS = 0.02


def add_arguments(parser):
    group = parser.add_argument_group("notifications")
    group.add_argument("--push-file", metavar="FILE",
                       help="send each line appended to FILE as the body of a push 10002")


class Notices:
    def __init__(self, server):
        self.server = server
        self.path = server.args.push_file
        self.lock = threading.Lock()
        self.receivers = {}  # connection -> (message type, flags) of its authentication
        self.offset = 0

    def start(self):
        if self.path:
            if os.path.exists(self.path):
                self.offset = os.path.getsize(self.path)
            threading.Thread(target=self._watch, daemon=True).start()

    def joined(self, conn, frame):
        """conn passed the gateway authentication in frame: it receives the pushes from now on."""
        with self.lock:
            self.receivers[conn] = (frame.msg_type, frame.flags)

    def _watch(self):
        pending = b""
        while True:
            time.sleep(POLL_SECONDS)
            try:
                with open(self.path, "rb") as handle:
                    handle.seek(self.offset)
                    chunk = handle.read()
            except OSError:
                continue
            self.offset += len(chunk)
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                self._push(line)

    def _push(self, line):
        try:
            body = json.loads(line.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as exc:
            self.server.recorder.write("error", error="push line: %s" % exc)
            return
        code = PUSH_NOTIFY
        if isinstance(body, dict):
            code, body = body.get("push"), body.get("body")
            if not (isinstance(code, int) and code in PUSH_CODES):
                self.server.recorder.write("error", error="push line: code %r is not 10002-10006" % (code,))
                return
        payload = self.server.dump([code, body])
        with self.lock:
            receivers = [(c, t) for c, t in self.receivers.items() if not c.closed]
        for conn, (msg_type, flags) in receivers:
            self.server.recorder.write("push", conn=conn.number, code=code, body=body)
            self.server.send_plain(conn, payload, msg_type, flags)
