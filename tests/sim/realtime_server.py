#!/usr/bin/env python3
"""Simulated real-time market server, over TCP (broker frames) and UDP (datagrams).

TCP requests: one frame per request, message type = the request code, flags 0; the payload is the
JSON text [identifier, [session id, investor id, session key], codes] whose closing line feed was
turned into a NUL, followed by one more NUL.  Codes: 9 log-in, 10 ping, 110 subscribe,
111 unsubscribe (no codes: everything), 112/113 minute subscription on/off.  Each request is
answered by a frame of the request's type carrying [identifier, [status]] or
[identifier, [status, reason]] (status 10000 success, 10001 refusal).  The speed test's ping
(type 10, third element {}) is answered the same way.

UDP requests: one datagram each: u32 0, u16 code, u16 0, u32 sequence number, then the JSON text,
its line feed and a NUL.  The text is [S, codes] for 110/111 and [S] otherwise; codes 6 log-in,
5 log-out, 7 ping.  Each request is acknowledged by the 12-byte datagram u32 0, u16 8, u16 0,
u32 sequence number; the client answers every acknowledgement with a code-8 datagram of the same
number ([S]), which is recorded and never acknowledged.

Quotes: binary records of 82 + 16 n bytes (little-endian; n depth levels) for each subscribed
code: in a frame of type 103 (TCP), or after u32 length, u16 103, u16 0 (UDP).  --quotes N
records per code follow each successful subscription; --quote-interval pushes one record per
subscribed code periodically.  Instrument numbers come from --instrument CODE=NO, else from 1000
upwards in order of first subscription.  --script FILE replaces those records, for the codes it
names, by scripted ones: a JSON array of quotes {"code", "volume", "turnover", and optionally
"number" (the instrument number sent; default the code's), "trading_day", "action_day" (yyyymmdd),
"time" (the 12-byte time text), "price", "levels" ([[bid, bid volume, ask, ask volume], ...]) and
"level_count" (the count announced; default the number of levels)}; after each successful
subscription of a code its scripted quotes follow in file order.

Fault switches: --drop-acks N (the first N requests of a session get no answer), --silent-after N
(after N answered requests a session hears nothing more), --wrong-seq N (the first N requests are
first answered with a wrong identifier or number, then rightly; with --wrong-refuses that first
TCP answer is a refusal), --foreign-port (every UDP
datagram to a client is sent first from another port, quotes there naming instrument 999999),
--ignore-request N (the N-th request of a session is never answered, while its quotes go on;
repeatable), --ping-delay MS, --ping-delays MS,MS,... (the k-th ping of a TCP connection waits the k-th value,
later ones --ping-delay), --refuse CODE (answer that request code with 10001), and the frame switches of
the other frame servers on TCP (--split, --merge ...).
Prints "READY <tcp-port> <udp-port>".
"""

import json
import socket
import struct
import threading
import time

import simserver

SUCCESS = 10000
FAILURE = 10001
QUOTE_TYPE = 103
UDP_ACK = 8
FOREIGN_INSTRUMENT = 999999
REQUEST_NAMES = {5: "UDP_CLOSE", 6: "UDP_CONNECT", 7: "PING", 9: "TCP_CONNECT", 10: "PING",
                 110: "SUB", 111: "UNSUB", 112: "SUB_MIN", 113: "UNSUB_MIN"}
TCP_CODES = (9, 10, 110, 111, 112, 113)
UDP_CODES = (5, 6, 7, 110, 111, 112, 113)


def quote_record(number, volume, levels, price=3500, turnover=None, trading_day=20240305,
                 action_day=20240305, time_text=b"09:30:01.500", depth=None, level_count=None):
    """One binary quote record: 82 bytes, then 16 per depth level.  depth: the levels as
    (bid, bid volume, ask, ask volume), else `levels` made-up ones; level_count: the count
    announced, else the number of levels written."""
    if depth is None:
        depth = [(price - k - 1, 10 + k, price + k + 1, 20 + k) for k in range(levels)]
    head = struct.pack("<III12sIiiiiqiIiiiiih",
                       0, trading_day, action_day, time_text, number,
                       price, price + 10, price - 10, 1200,
                       volume * price if turnover is None else turnover, -1, volume,
                       price - 5, price - 6, price - 4, price + 300, price - 300,
                       len(depth) if level_count is None else level_count)
    return head + b"".join(struct.pack("<iiii", *level) for level in depth)


def load_script(path):
    """The scripted quotes of --script, grouped by code in file order."""
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    script = {}
    for entry in entries:
        script.setdefault(entry["code"], []).append(entry)
    return script


class Session:
    """What one client (a TCP connection or a UDP address) has asked for."""

    def __init__(self):
        self.lock = threading.Lock()
        self.requests = 0  # requests received (acknowledgement answers not counted)
        self.pings = 0
        self.answered = 0
        self.logged_in = False
        self.codes = set()
        self.volume = 0


class RealtimeServer(simserver.FrameServer):
    name = "realtime"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("real-time market")
        group.add_argument("--encoding", default="gbk", help="wire encoding of the JSON texts (default gbk)")
        group.add_argument("--quotes", type=int, default=1, metavar="N",
                           help="quote records per code right after a successful subscription")
        group.add_argument("--quote-interval", type=float, default=0.0, metavar="MS",
                           help="push one quote per subscribed code this often (0: never)")
        group.add_argument("--levels", type=int, default=1, metavar="N", help="depth levels per record")
        group.add_argument("--script", metavar="FILE",
                           help="scripted quotes per code, sent after its subscription (JSON array)")
        group.add_argument("--instrument", action="append", default=[], metavar="CODE=NO",
                           help="instrument number of a code (repeatable)")
        group.add_argument("--refuse", type=int, action="append", default=[], metavar="CODE",
                           help="answer requests of this code with 10001 (repeatable)")
        group.add_argument("--refuse-text", default="拒绝", help="reason of a refusal")
        group.add_argument("--drop-acks", type=int, default=0, metavar="N",
                           help="the first N requests of a session get no answer or acknowledgement")
        group.add_argument("--silent-after", type=int, metavar="N",
                           help="after N answered requests a session gets nothing more")
        group.add_argument("--ignore-request", type=int, action="append", default=[], metavar="N",
                           help="never answer the N-th request of a session; its quotes go on (repeatable)")
        group.add_argument("--wrong-seq", type=int, default=0, metavar="N",
                           help="the first N requests are answered with a wrong identifier or number first")
        group.add_argument("--wrong-refuses", action="store_true",
                           help="the TCP answer with the wrong identifier is a refusal (10001)")
        group.add_argument("--foreign-port", action="store_true",
                           help="send every UDP datagram to a client from another port first")
        group.add_argument("--ping-delay", type=float, default=0.0, metavar="MS",
                           help="wait this long before answering a ping (TCP 10, UDP 7)")
        group.add_argument("--ping-delays", metavar="MS,MS,...",
                           help="the k-th ping of a TCP connection waits the k-th value first")

    def __init__(self, args):
        super().__init__(args)
        self.ping_delays = [float(v) for v in args.ping_delays.split(",")] if args.ping_delays else []
        self.numbers = {}
        for text in args.instrument:
            code, sep, number = text.partition("=")
            if not sep or not number.isdigit():
                raise ValueError("--instrument wants CODE=NO, got %r" % text)
            self.numbers[code] = int(number)
        self.next_number = 1000
        self.script = load_script(args.script) if args.script else {}
        self.numbers_lock = threading.Lock()
        self.udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.udp.bind((args.host, 0))
        self.foreign = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.foreign.bind((args.host, 0))
        self.udp_sessions = {}
        self.tcp_sessions = {}  # conn -> Session
        self.sessions_lock = threading.Lock()

    def ready_ports(self):
        return [self.listener.getsockname()[1], self.udp.getsockname()[1]]

    def start_other_threads(self):
        threading.Thread(target=self._udp_loop, daemon=True).start()
        if self.args.quote_interval > 0:
            threading.Thread(target=self._quote_loop, daemon=True).start()

    # -- shared ------------------------------------------------------------------------------

    def number_of(self, code):
        with self.numbers_lock:
            if code not in self.numbers:
                self.numbers[code] = self.next_number
                self.next_number += 1
            return self.numbers[code]

    def decide(self, session):
        """Whether this request is answered: None (not at all) or (wrong_first, silent_now)."""
        with session.lock:
            session.requests += 1
            number = session.requests
            if number <= self.args.drop_acks or number in self.args.ignore_request:
                return None
            if self.args.silent_after is not None and session.answered >= self.args.silent_after:
                return None
            session.answered += 1
            return number <= self.args.wrong_seq

    def silent(self, session):
        return self.args.silent_after is not None and session.answered >= self.args.silent_after

    def parse_text(self, raw, errors):
        if not raw.endswith(b"\x00"):
            errors.append("text does not end with a NUL byte")
        try:
            return json.loads(raw.rstrip(b"\x00").decode(self.args.encoding))
        except (UnicodeDecodeError, ValueError, RecursionError) as exc:
            errors.append("not JSON: %s" % exc)
            return None

    @staticmethod
    def check_session(value, errors):
        ok = (isinstance(value, list) and len(value) == 3 and simserver.is_int(value[0])
              and simserver.is_int(value[1]) and isinstance(value[2], str))
        if not ok:
            errors.append("session is not [session id, investor id, session key]")

    @staticmethod
    def check_codes(value, errors):
        if not (isinstance(value, list) and all(isinstance(c, str) for c in value)):
            errors.append("codes are not an array of texts")
            return []
        return value

    def apply(self, session, code, codes):
        """Changes the session for a request; returns the codes newly subscribed."""
        with session.lock:
            if code in (6, 9):
                session.logged_in = True
            elif code == 5:
                session.logged_in = False
                session.codes.clear()
            elif code == 110:
                fresh = [c for c in codes if c not in session.codes]
                session.codes.update(codes)
                return fresh
            elif code == 111:
                if codes:
                    session.codes.difference_update(codes)
                else:
                    session.codes.clear()
        return []

    def scripted(self, code):
        """The scripted records of a code (empty when the script does not name it)."""
        records = []
        for e in self.script.get(code, []):
            records.append(quote_record(
                e.get("number", self.number_of(code)), e["volume"], 0, price=e.get("price", 3500),
                turnover=e["turnover"], trading_day=e.get("trading_day", 20240305),
                action_day=e.get("action_day", 20240305),
                time_text=e.get("time", "09:30:01.500").encode("latin-1"),
                depth=[tuple(level) for level in e.get("levels", [])],
                level_count=e.get("level_count")))
        return records

    def next_quote(self, session, code, number=None):
        with session.lock:
            session.volume += 1
            volume = session.volume
        return quote_record(self.number_of(code) if number is None else number, volume, self.args.levels)

    # -- TCP ---------------------------------------------------------------------------------

    def tcp_session(self, conn):
        with self.sessions_lock:
            return self.tcp_sessions.setdefault(conn, Session())

    def handle_frame(self, conn, frame, plain, entry):
        session = self.tcp_session(conn)
        errors = []
        code = frame.msg_type
        entry.update(transport="tcp", code=code, name=REQUEST_NAMES.get(code, str(code)), errors=errors)
        if code not in TCP_CODES:
            errors.append("unknown request code %d" % code)
        if not plain.endswith(b"\x00\x00") and not (code == 10 and plain.endswith(b"\n\x00")):
            errors.append("payload does not end with two NUL bytes")
        if b"\n" in plain and code != 10:
            errors.append("line feed left in the payload")
        request = self.parse_text(plain, errors)
        entry["json"] = request
        codes = []
        if not (isinstance(request, list) and len(request) == 3 and isinstance(request[0], str)):
            errors.append("request is not [identifier, S, codes]")
            ident = request[0] if isinstance(request, list) and request else None
        else:
            ident = request[0]
            self.check_session(request[1], errors)
            if isinstance(request[2], dict) and code == 10:
                pass  # the speed test's ping
            else:
                codes = self.check_codes(request[2], errors)
        if code == 110 and codes != sorted(codes):
            errors.append("codes are not in ascending order")
        entry["codes"] = codes
        verdict = self.decide(session)
        entry["answered"] = verdict is not None
        self.recorder.write("request", **entry)
        if verdict is None:
            return
        refused = code in self.args.refuse
        fresh = [] if refused else self.apply(session, code, codes)
        result = [FAILURE, self.args.refuse_text] if refused else [SUCCESS]
        if code == 10:
            with session.lock:
                session.pings += 1
                number = session.pings
            delay = self.ping_delays[number - 1] if number <= len(self.ping_delays) else self.args.ping_delay
            time.sleep(delay / 1000.0)
        if verdict:  # a wrong identifier first
            wrong = [FAILURE, self.args.refuse_text] if self.args.wrong_refuses else result
            self.send_answer(conn, code, str(ident) + "9", wrong)
        self.send_answer(conn, code, ident, result)
        for fresh_code in fresh:
            scripted = self.scripted(fresh_code)
            for record in scripted:
                if not self.silent(session) and not conn.closed:
                    self.send_plain(conn, record, QUOTE_TYPE, self.args.reply_flags or 0)
            for _ in range(0 if scripted else self.args.quotes):
                self.send_quote_tcp(conn, session, fresh_code)

    def send_answer(self, conn, code, ident, result):
        body = json.dumps([ident, result], ensure_ascii=False, separators=(",", ":")).encode(self.args.encoding)
        self.reply(conn, body, code, flags=self.args.reply_flags or 0)

    def send_quote_tcp(self, conn, session, code):
        if self.silent(session) or conn.closed:
            return
        self.send_plain(conn, self.next_quote(session, code), QUOTE_TYPE, self.args.reply_flags or 0)

    # -- UDP ---------------------------------------------------------------------------------

    def _udp_loop(self):
        while True:
            try:
                data, peer = self.udp.recvfrom(65536)
            except OSError:
                return
            try:
                self._udp_datagram(data, peer)
            except Exception as exc:  # a simulator fault: keep serving, let the test see it
                self.recorder.write("error", error="%s: %s" % (type(exc).__name__, exc))

    def _udp_datagram(self, data, peer):
        errors = []
        entry = {"transport": "udp", "peer": "%s:%d" % peer, "length": len(data), "errors": errors}
        if len(data) < 12:
            errors.append("shorter than its header")
            self.recorder.write("request", **entry)
            return
        zero, code, reserved, seq = struct.unpack("<IHHI", data[:12])
        text = data[12:]
        entry.update(code=code, seq=seq, name=REQUEST_NAMES.get(code, str(code)))
        if zero != 0 or reserved != 0:
            errors.append("header fields that must be 0 are not")
        if not text.endswith(b"\n\x00"):
            errors.append("text does not end with a line feed and a NUL")
        body = self.parse_text(text, errors)
        entry["json"] = body
        codes = []
        with_codes = code in (110, 111)
        if not (isinstance(body, list) and len(body) == (2 if with_codes else 1)):
            errors.append("text is not [S%s]" % (", codes" if with_codes else ""))
        else:
            self.check_session(body[0], errors)
            if with_codes:
                codes = self.check_codes(body[1], errors)
        entry["codes"] = codes
        if code == UDP_ACK:
            self.recorder.write("client_ack", **entry)
            return
        if code not in UDP_CODES:
            errors.append("unknown request code %d" % code)
        with self.sessions_lock:
            session = self.udp_sessions.setdefault(peer, Session())
        verdict = self.decide(session)
        entry["answered"] = verdict is not None
        self.recorder.write("request", **entry)
        if verdict is None:
            return
        fresh = self.apply(session, code, codes)
        if code == 7 and self.args.ping_delay:
            time.sleep(self.args.ping_delay / 1000.0)
        if verdict:
            self.send_udp(peer, struct.pack("<IHHI", 0, UDP_ACK, 0, (seq + 1000) & 0xFFFFFFFF))
        self.send_udp(peer, struct.pack("<IHHI", 0, UDP_ACK, 0, seq))
        for fresh_code in fresh:
            scripted = self.scripted(fresh_code)
            for record in scripted:
                if not self.silent(session):
                    self.send_udp(peer, struct.pack("<IHH", len(record), QUOTE_TYPE, 0) + record)
            for _ in range(0 if scripted else self.args.quotes):
                self.send_quote_udp(peer, session, fresh_code)

    def send_udp(self, peer, datagram, foreign=None):
        if self.args.foreign_port:
            self.foreign.sendto(foreign if foreign is not None else datagram, peer)
        self.udp.sendto(datagram, peer)

    def send_quote_udp(self, peer, session, code):
        if self.silent(session):
            return
        record = self.next_quote(session, code)
        stray = quote_record(FOREIGN_INSTRUMENT, 1, self.args.levels)
        self.send_udp(peer, struct.pack("<IHH", len(record), QUOTE_TYPE, 0) + record,
                      struct.pack("<IHH", len(stray), QUOTE_TYPE, 0) + stray)

    # -- periodic quotes ---------------------------------------------------------------------

    def _quote_loop(self):
        while True:
            time.sleep(self.args.quote_interval / 1000.0)
            with self.sessions_lock:
                tcp = list(self.tcp_sessions.items())
                udp = list(self.udp_sessions.items())
            for conn, session in tcp:
                with session.lock:
                    codes = sorted(session.codes) if session.logged_in else []
                for code in codes:
                    self.send_quote_tcp(conn, session, code)
            for peer, session in udp:
                with session.lock:
                    codes = sorted(session.codes) if session.logged_in else []
                for code in codes:
                    self.send_quote_udp(peer, session, code)


if __name__ == "__main__":
    RealtimeServer.main(__doc__.splitlines()[0])
