"""Threaded loopback servers for the end-to-end tests.

TcpServer: listens on 127.0.0.1 at a port chosen by the kernel, prints "READY <port> ..." on
stdout once every socket listens, serves each connection on its own thread and writes what it
saw as JSON lines to the --record file.

FrameServer: a TcpServer that speaks the broker frame and applies the fault switches (split and
merged writes, delays, garbage, orderly close, reset, drop) to everything it writes.  Servers
extend it by overriding handle_frame(); its own handle_frame() echoes (--echo).
"""

import argparse
import json
import os
import random
import select
import socket
import struct
import sys
import threading
import time
import traceback

import frames


def log(name, text):
    sys.stderr.write("[%s] %s\n" % (name, text))
    sys.stderr.flush()


def read_secret(value, path):
    """A secret from its flag or from a file (the file keeps it off the process list); one line
    end at the end of the file is no part of it."""
    if path:
        with open(path, "r", encoding="utf-8") as handle:
            text = handle.read()
        return text[:-1] if text.endswith("\n") else text
    return value


class Recorder:
    """Appends one JSON object per line; the file is private to the user (it may hold test secrets)."""

    def __init__(self, path, server):
        self._server = server
        self._lock = threading.Lock()
        self._file = None
        if path:
            fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
            self._file = os.fdopen(fd, "w", encoding="utf-8")

    def write(self, event, **fields):
        if self._file is None:
            return
        entry = {"server": self._server, "event": event, "time": round(time.time(), 3)}
        entry.update(fields)
        line = json.dumps(entry, ensure_ascii=False, sort_keys=True)
        with self._lock:
            self._file.write(line + "\n")
            self._file.flush()


def reset_close(sock):
    """Closes with RST instead of FIN (the peer's next read or write fails with a reset)."""
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


def orderly_close(sock, linger=1.0):
    """Sends FIN and reads what the peer still sends for a moment: closing a socket whose
    receive queue holds data would send a reset instead of the orderly close asked for."""
    try:
        sock.shutdown(socket.SHUT_WR)
        sock.settimeout(linger)
        deadline = time.monotonic() + linger
        while time.monotonic() < deadline and sock.recv(65536):
            pass
    except OSError:
        pass
    sock.close()


class Connection:
    """One accepted socket: its number, peer and a lock that keeps writes whole."""

    def __init__(self, sock, number, peer):
        self.sock = sock
        self.number = number
        self.peer = "%s:%d" % peer[:2]
        self.write_lock = threading.Lock()
        self.closed = False
        self.pending = []  # whole frames waiting for one write (--merge)
        self.handled = 0  # frames received and handled
        self.write_failed = False  # a write failed: the peer is gone
        self.state = {}


class TcpServer:
    name = "tcp"

    @classmethod
    def add_arguments(cls, parser):
        parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
        parser.add_argument("--record", metavar="FILE", help="append what was received as JSON lines to FILE")
        parser.add_argument("--lifetime", type=float, default=900.0, metavar="SECONDS",
                            help="exit after this long so an abandoned simulator never lingers (0: never)")
        parser.add_argument("--watch-stdin", action="store_true",
                            help="exit when stdin reaches end of file (the starting test closed its pipe)")

    def __init__(self, args):
        self.args = args
        self.recorder = Recorder(args.record, self.name)
        self._numbers = 0
        self._numbers_lock = threading.Lock()
        self._stop = threading.Event()
        self.listener = self._listen(args.host)

    @staticmethod
    def _listen(host):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((host, 0))
        sock.listen(64)
        return sock

    def ready_ports(self):
        return [self.listener.getsockname()[1]]

    def log(self, text):
        log(self.name, text)

    def serve(self):
        threading.Thread(target=self._accept_loop, daemon=True).start()
        self.start_other_threads()
        sys.stdout.write("READY %s\n" % " ".join(str(p) for p in self.ready_ports()))
        sys.stdout.flush()
        if self.args.watch_stdin:
            threading.Thread(target=self._watch_stdin, daemon=True).start()
        lifetime = self.args.lifetime if self.args.lifetime > 0 else None
        self._stop.wait(lifetime)

    def start_other_threads(self):
        pass

    def _watch_stdin(self):
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except OSError:
            pass
        self._stop.set()

    def _accept_loop(self):
        while True:
            try:
                sock, peer = self.listener.accept()
            except OSError:
                return
            with self._numbers_lock:
                self._numbers += 1
                number = self._numbers
            conn = Connection(sock, number, peer)
            threading.Thread(target=self._serve_connection, args=(conn,), daemon=True).start()

    def _serve_connection(self, conn):
        conn.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.recorder.write("connect", conn=conn.number, peer=conn.peer)
        self.log("connection %d from %s" % (conn.number, conn.peer))
        try:
            self.handle_connection(conn)
        except OSError as exc:
            self.log("connection %d: %s" % (conn.number, exc))
        except Exception as exc:  # a simulator fault: keep serving, let the test see it
            self.recorder.write("error", conn=conn.number, error="%s: %s" % (type(exc).__name__, exc))
            self.log("connection %d:\n%s" % (conn.number, traceback.format_exc()))
        finally:
            if not conn.closed:
                conn.closed = True
                conn.sock.close()
            self.recorder.write("close", conn=conn.number)
            self.log("connection %d closed" % conn.number)

    def handle_connection(self, conn):
        raise NotImplementedError

    def close(self, conn, reset=False):
        if conn.closed:
            return
        conn.closed = True
        self.recorder.write("reset" if reset else "shutdown", conn=conn.number)
        (reset_close if reset else orderly_close)(conn.sock)

    @classmethod
    def main(cls, description, argv=None):
        parser = argparse.ArgumentParser(description=description)
        cls.add_arguments(parser)
        args = parser.parse_args(argv)
        try:
            server = cls(args)
        except (OSError, ValueError) as exc:
            parser.exit(2, "%s: %s\n" % (cls.name, exc))
        server.serve()


def parse_push(text):
    """--push SIZE[:FLAGS[:TYPE]]"""
    parts = text.split(":")
    if not 1 <= len(parts) <= 3:
        raise argparse.ArgumentTypeError("expected SIZE[:FLAGS[:TYPE]]")
    try:
        values = [int(p, 0) for p in parts] + [0, 7][len(parts) - 1:]
    except ValueError as exc:
        raise argparse.ArgumentTypeError(str(exc)) from exc
    return tuple(values[:3])


class FrameServer(TcpServer):
    """Broker-frame server with the fault switches; echoes frames when --echo is set."""

    name = "frame"
    default_echo = False
    # Whether a frame's record holds its plain payload (hex) and digest. Servers whose payloads
    # carry secrets (tokens, passwords, session keys) record what they parsed instead.
    records_payload = True

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("frames")
        group.add_argument("--rc4-key", help="RC4 key shared with the client (use a dummy key in tests)")
        group.add_argument("--rc4-key-file", metavar="FILE", help="read the RC4 key from FILE")
        group.add_argument("--reply-flags", type=lambda s: int(s, 0), metavar="FLAGS",
                           help="flags of every reply (default: the flags of the frame answered)")
        group.add_argument("--gzip-members", type=int, default=1, metavar="N",
                           help="gzip-flagged payloads are written as N members")
        group.add_argument("--gzip-header-fields", action="store_true",
                           help="gzip members carry FEXTRA, FNAME, FCOMMENT and FHCRC")
        group.add_argument("--max-frame", type=int, default=frames.DEFAULT_MAX_FRAME, metavar="BYTES",
                           help="a received frame announcing more closes the connection")
        group.add_argument("--push", type=parse_push, action="append", default=[], metavar="SIZE[:FLAGS[:TYPE]]",
                           help="after accepting, send a frame whose payload is the pattern k mod 251 "
                                "(repeatable; FLAGS default 0, TYPE default 7)")
        if cls.default_echo:
            group.add_argument("--no-echo", dest="echo", action="store_false", help="record frames, answer nothing")
        else:
            group.add_argument("--echo", action="store_true",
                               help="echo frames this server does not handle, same type and flags")
        faults = parser.add_argument_group("faults")
        faults.add_argument("--split", type=int, default=0, metavar="N",
                            help="write replies N bytes at a time (1: byte by byte)")
        faults.add_argument("--split-delay", type=float, default=0.0, metavar="MS",
                            help="pause between split writes")
        faults.add_argument("--merge", type=int, default=0, metavar="N",
                            help="hold replies until N are waiting (or the link is idle for --merge-wait), "
                                 "then write them in one write")
        faults.add_argument("--merge-wait", type=float, default=100.0, metavar="MS")
        faults.add_argument("--delay", type=float, default=0.0, metavar="MS", help="wait before each reply")
        faults.add_argument("--hold-until", metavar="FILE",
                            help="hold every reply until FILE exists (the test creates it when it is ready)")
        faults.add_argument("--drop", action="store_true", help="read and record frames, never reply")
        faults.add_argument("--read-pause", metavar="N:MS",
                            help="after handling N frames of a connection, read nothing for MS "
                                 "(with a 4 KiB receive buffer, so that the client's sends block)")
        faults.add_argument("--close-after", type=int, metavar="N",
                            help="close orderly after handling N frames (0: right after accepting)")
        faults.add_argument("--reset-after", type=int, metavar="N",
                            help="close with a reset after handling N frames (0: right after accepting)")
        faults.add_argument("--garbage", choices=["bytes", "payload", "huge", "gzip-crc", "gzip-loose"],
                            help="replace each reply: bytes = raw random bytes (--garbage-size); payload = "
                                 "random payload in a sound frame; huge = a header announcing 0x7ffffff0 "
                                 "bytes; gzip-crc = a gzip-flagged reply whose CRC is wrong; gzip-loose = a "
                                 "gzip-flagged reply whose content and CRC are sound but whose header CRC and "
                                 "size field are wrong, followed by 7 zero bytes")
        faults.add_argument("--garbage-size", type=int, default=64, metavar="N")
        faults.add_argument("--seed", type=int, default=1, help="seed of the garbage bytes")

    def __init__(self, args):
        super().__init__(args)
        key = read_secret(args.rc4_key, args.rc4_key_file)
        self.codec = frames.Codec(key or None, args.gzip_members, args.gzip_header_fields, args.max_frame)
        self.random = random.Random(args.seed)
        self.random_lock = threading.Lock()

    # -- reading -----------------------------------------------------------------------------

    def handle_connection(self, conn):
        for size, flags, msg_type in self.args.push:
            self.send_plain(conn, frames.pattern_payload(size), msg_type, flags)
        if self._ends_after(conn):
            return
        reader = frames.FrameReader(self.args.max_frame)
        pause_after, pause_ms = None, 0.0
        if self.args.read_pause:
            count, _, ms = self.args.read_pause.partition(":")
            pause_after, pause_ms = int(count), float(ms)
            conn.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        while not conn.closed:
            if pause_after is not None and conn.handled >= pause_after:
                pause_after = None
                self.recorder.write("read_pause", conn=conn.number, ms=pause_ms)
                time.sleep(pause_ms / 1000.0)
            if conn.pending:
                wait = self.args.merge_wait / 1000.0
                readable, _, _ = select.select([conn.sock], [], [], wait)
                if not readable:
                    self.flush(conn)
                    continue
            chunk = conn.sock.recv(65536)
            if not chunk:
                self.flush(conn)
                return
            try:
                received = reader.feed(chunk)
            except frames.FrameTooLarge as exc:
                self.recorder.write("error", conn=conn.number, error=str(exc))
                self.log("connection %d: %s" % (conn.number, exc))
                self.close(conn)
                return
            for frame in received:
                self._receive(conn, frame)
                if conn.closed or self._ends_after(conn):
                    return

    def _ends_after(self, conn):
        """Applies --close-after / --reset-after; True when the connection was closed."""
        for limit, reset in ((self.args.reset_after, True), (self.args.close_after, False)):
            if limit is not None and conn.handled >= limit:
                self.flush(conn)
                self.close(conn, reset)
                return True
        return False

    def _receive(self, conn, frame):
        entry = {
            "conn": conn.number,
            "type": frame.msg_type,
            "flags": frame.flags,
            "length": frame.data_len,
            "total_len": frame.total_len,
            "header_ok": frame.header_ok,
        }
        try:
            plain = self.codec.decode(frame.wire, frame.flags)
        except (frames.GzipError, ValueError) as exc:
            # A gzip-flagged payload that is not a gzip stream is taken as it came.
            entry["decode_error"] = str(exc)
            plain = frame.wire
            if frame.flags & frames.FRAME_RC4 and self.codec.rc4 is not None:
                plain = self.codec.rc4.apply(plain)
        if self.records_payload:
            entry["sha256"] = frames.digest(plain)
            if len(plain) <= 4096:
                entry["payload_hex"] = plain.hex()
        conn.handled += 1
        self.handle_frame(conn, frame, plain, entry)

    def handle_frame(self, conn, frame, plain, entry):
        """Called for each received frame with its plain payload; entry is the record to complete."""
        self.recorder.write("frame", **entry)
        if self.args.echo:
            self.reply(conn, plain, frame.msg_type, frame)

    # -- writing -----------------------------------------------------------------------------

    def reply_flags(self, request_frame):
        if self.args.reply_flags is not None:
            return self.args.reply_flags
        return request_frame.flags if request_frame is not None else 0

    def reply(self, conn, plain, msg_type, request_frame=None, flags=None):
        """Sends an answer under the reply switches (--drop, --delay, --garbage)."""
        if self.args.drop:
            return
        if flags is None:
            flags = self.reply_flags(request_frame)
        if self.args.delay:
            time.sleep(self.args.delay / 1000.0)
        while self.args.hold_until and not os.path.exists(self.args.hold_until) and not conn.closed:
            time.sleep(0.01)
        self.send_plain(conn, plain, msg_type, flags)

    def send_plain(self, conn, plain, msg_type, flags):
        try:
            if self.args.garbage:
                data = self._garbled(plain, msg_type, flags)
            else:
                data = self.codec.frame(plain, msg_type, flags)
        except ValueError as exc:  # RC4 asked for without a key
            self.recorder.write("error", conn=conn.number, error=str(exc))
            self.log("connection %d: cannot send: %s" % (conn.number, exc))
            return
        self.send_bytes(conn, data)

    def _random_bytes(self, count):
        with self.random_lock:
            return bytes(self.random.getrandbits(8) for _ in range(count))

    def _garbled(self, plain, msg_type, flags):
        mode = self.args.garbage
        if mode == "bytes":
            return self._random_bytes(self.args.garbage_size)
        if mode == "huge":
            return frames.pack_header(0x7FFFFFF0, msg_type, flags) + self._random_bytes(16)
        if mode == "gzip-crc":
            wire = bytearray(self.codec.encode(plain, flags | frames.FRAME_GZIP))
            wire[-8] ^= 0xFF
            return frames.pack_header(len(wire), msg_type, flags | frames.FRAME_GZIP) + bytes(wire)
        if mode == "gzip-loose":
            inner = self.codec.encode(plain, flags & ~frames.FRAME_GZIP)
            wire = bytearray(frames.gzip_member(inner, header_fields=True))
            header_crc = wire.index(frames.GZIP_COMMENT) + len(frames.GZIP_COMMENT)
            wire[header_crc] ^= 0xFF
            wire[-4] ^= 0xFF  # size field
            wire += bytes(7)
            return frames.pack_header(len(wire), msg_type, flags | frames.FRAME_GZIP) + bytes(wire)
        payload = bytearray(self._random_bytes(max(len(plain), 1)))
        payload[0] = 0x7B if payload[0] == 0x1F else payload[0]  # never the gzip magic
        return frames.pack_header(len(payload), msg_type, flags & ~frames.FRAME_GZIP) + bytes(payload)

    def send_bytes(self, conn, data):
        """Queues one whole frame; writes now unless --merge holds it."""
        with conn.write_lock:
            conn.pending.append(data)
            if self.args.merge and len(conn.pending) < self.args.merge:
                return
        self.flush(conn)

    def flush(self, conn):
        with conn.write_lock:
            if not conn.pending or conn.closed:
                conn.pending = []
                return
            data = b"".join(conn.pending)
            conn.pending = []
            step = self.args.split
            try:
                if step <= 0:
                    conn.sock.sendall(data)
                    return
                for pos in range(0, len(data), step):
                    conn.sock.sendall(data[pos:pos + step])
                    if self.args.split_delay:
                        time.sleep(self.args.split_delay / 1000.0)
            except OSError as exc:
                conn.write_failed = True
                self.log("connection %d: write failed: %s" % (conn.number, exc))


class JsonFrameServer(FrameServer):
    """Broker command server: requests [code, identifier, header, body], answers [code, identifier, R].

    Payloads are JSON text in the wire encoding (GBK by default); a trailing NUL is tolerated.
    Subclasses fill self.handlers {code: fn(conn, frame, request, entry) -> R or None}.

    The record holds the parsed request ("json") with its secrets replaced by "<redacted>", never
    the payload bytes: secret_paths names them per command code as (element, index) pairs; a code
    not listed has the session key of the standard header [investor id, session id, session key].
    """

    name = "json"
    SUCCESS = 10000
    FAILURE = 10001
    REDACTED = "<redacted>"
    records_payload = False
    secret_paths = {}
    default_secret_paths = ((2, 2),)

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        parser.add_argument("--encoding", default="gbk", help="wire encoding of the JSON payloads (default gbk)")

    def __init__(self, args):
        super().__init__(args)
        self.handlers = {}

    def parse(self, plain):
        text = plain.rstrip(b"\x00").decode(self.args.encoding)
        return json.loads(text)

    def dump(self, value):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode(self.args.encoding)

    def handle_frame(self, conn, frame, plain, entry):
        if self.handle_special_frame(conn, frame, plain, entry):
            return
        try:
            request = self.parse(plain)
        except (UnicodeDecodeError, ValueError, RecursionError) as exc:
            entry["errors"] = ["payload is not JSON in %s: %s" % (self.args.encoding, exc)]
            self.recorder.write("frame", **entry)
            if self.args.echo:
                self.reply(conn, plain, frame.msg_type, frame)
            return
        entry["json"] = self.redacted(request)
        if not (isinstance(request, list) and len(request) >= 2 and is_int(request[0])):
            entry["errors"] = ["request is not [code, identifier, ...]"]
            self.recorder.write("frame", **entry)
            return
        refusal = self.check_request(conn, frame, request, entry)
        if refusal is not None:
            entry["refused"] = refusal[1] if len(refusal) > 1 else refusal
            self.recorder.write("frame", **entry)
            self.answer(conn, frame, request, refusal)
            return
        handler = self.handlers.get(request[0])
        if handler is None:
            self.recorder.write("frame", **entry)
            if self.args.echo:
                self.reply(conn, plain, frame.msg_type, frame)
            else:
                self.answer(conn, frame, request, [self.FAILURE, "未知命令"])
            return
        result = handler(conn, frame, request, entry)
        self.recorder.write("frame", **entry)
        if result is not None:
            self.answer(conn, frame, request, result)

    def check_request(self, conn, frame, request, entry):
        """Checks every command before its handler: a refusal R to answer, or None."""
        return None

    def handle_special_frame(self, conn, frame, plain, entry):
        """Frames that carry no command (the heartbeat); True when handled."""
        return False

    def redacted(self, request):
        """A copy of the request for the record, its secrets replaced."""
        copy = json.loads(json.dumps(request))
        if not isinstance(copy, list):
            return copy
        code = copy[0] if copy and is_int(copy[0]) else None
        for element, index in self.secret_paths.get(code, self.default_secret_paths):
            part = copy[element] if len(copy) > element else None
            if isinstance(part, list) and len(part) > index:
                part[index] = self.REDACTED
        return copy

    def answer(self, conn, frame, request, result):
        if isinstance(result, bytes):
            body = result
        else:
            body = self.dump([request[0], request[1], result])
        self.reply(conn, body, frame.msg_type, frame)


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)
