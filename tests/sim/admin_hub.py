#!/usr/bin/env python3
"""Simulated administration hub: HTTP/1.1 GET requests on /websocial/hub.

A request carries its request code ("requestCode") and its keys in the query string, which the hub
decodes with Python's own parser (UTF-8, strict): every key once, in ascending byte order, exactly
the keys its code takes (KEYS, admin_requests.REQUESTS), a known token where the code takes one. The answer is one chunk
holding a URL-encoded UTF-8 JSON array [request code, result code, payload ...] (10000 success,
10001 failure with a text), then the last chunk, then the hub closes the connection.

Tokens: a passed user-permission request (1002) issues one; --token gives one the hub knows from
the start. A request with any other token is refused with 10001 "令牌无效". The user permission
(1002) and the exit confirmation (1003) prove the log-in: "username" and "password" must be those
of --user and --password (or --password-file) when given, and never empty; "vendor_key" must be
the key of --access-key-file when given ("用户名或密码错误", "接入密钥无效").

Session answers are scripted with --script FILE: a JSON object {code: [answer, ...]} whose n-th
answer goes to the n-th request of that code (the last one repeats); "hold" in place of an answer
sends nothing and keeps the connection. --answer CODE=JSON answers every request of a code alike.

Switches (all requests): --split (byte by byte), --delay MS, --silent (no answer, the connection
held), --early-close (half the response, then close), --chunks N, --framing chunked|length|close
(Content-Length, or a body up to the close), --error-page (500 and HTML), --truncated-json (a whole
response around half the JSON text), --endless (a chunked body that never ends), --never-accept (a
second port whose backlog is full: a connect to it never completes). --answer CODE=JSON replaces
the answer array of a code, --refuse CODE[=TEXT] refuses it ("all": every account and payment
request). Account, investor, bank-card and payment requests (admin_requests.py) are checked against
their code's table of keys and value types ("mismatch" records say what did not fit); --bare
CODE|all passes them without the value a step needs, --wrong-type CODE|all with payload elements of
other JSON types.

Prints "READY <port>" (and the never-accepting port behind it with --never-accept). The record
holds each request's code, keys and values (the password, access key and token "<redacted>").
"""

import json
import secrets
import socket
import threading
import time
import urllib.parse

import admin_requests
import simserver

PATH = "/websocial/hub"
MAX_HEAD = 65536
REDACTED = "<redacted>"
SECRET_KEYS = ("password", "vendor_key", "token")
VENDOR = "TRVK"

# The keys each request code takes besides "requestCode"; OPTIONAL lists those it may leave out.
KEYS = {
    1002: {"username", "password", "vendor", "vendor_key"},
    1003: {"username", "password", "token", "vendor", "vendor_key"},
    1008: {"token"},
    3003: {"token", "pageNum", "rowCount"},
    3004: {"token"},
}
# Keys whose value must be a decimal integer.
INTEGER_KEYS = {"requestCode", "pageNum", "rowCount"}

# The payload elements (after the result code) of each code's passed answer. The broker's investor
# is not under behaviour control: the rules come switched off (--script switches them on).
PAYLOADS = {
    1003: [""],
    1008: [{"enabled": 0, "trade_rule_details": [
        {"variety": "rb", "profit_upper_limit": 50, "profit_lower_limit": 5, "loss_upper_limit": 40,
         "loss_lower_limit": 4, "diff": 2, "fixed_profit_limit": 10, "fixed_loss_limit": 8,
         "fixed_volume": 3, "diff_enabled": 1, "fixed_limit_enabled": 0, "edit_enabled": 1,
         "fixed_volume_enabled": 0}]}],
    3003: [[{"id": 6, "title": "系统维护", "content": "周六 20:00 起停机维护", "postedAt": 3000000},
            {"id": 5, "title": "新合约", "content": "新增合约 rb2501", "postedAt": 2000000}]],
    3004: [["rb2501", "IF2412"]],
}

ERROR_PAGE = (b"<html><head><title>500 Internal Server Error</title></head>"
              b"<body><h1>Internal Server Error</h1></body></html>")


def encode_body(answer):
    """The answer array as the hub writes it: compact UTF-8 JSON, URL-encoded but for the brackets
    and separators of the JSON itself."""
    text = json.dumps(answer, ensure_ascii=False, separators=(",", ":"))
    return urllib.parse.quote(text, safe='[]{}:,"').encode("ascii")


def decode_body(body):
    """What a client reads back from a body: the answer array."""
    return json.loads(urllib.parse.unquote(body.decode("ascii").strip(), encoding="utf-8", errors="strict"))


class Refusal(Exception):
    pass


class AdminHub(simserver.TcpServer):
    name = "admin_hub"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("hub")
        group.add_argument("--access-key-file", metavar="FILE",
                           help="the access key a user-permission request must carry as vendor_key")
        group.add_argument("--user", help="the user name 1002 and 1003 must carry (default: any)")
        group.add_argument("--password", help="the password 1002 and 1003 must carry (default: any)")
        group.add_argument("--password-file", metavar="FILE", help="the same from a file")
        group.add_argument("--script", metavar="FILE",
                           help="JSON {code: [answer, ...]}: the answers of a code's requests in turn")
        group.add_argument("--token", help="a token the hub knows from the start")
        group.add_argument("--token-file", metavar="FILE", help="the same from a file")
        group.add_argument("--answer", action="append", default=[], metavar="CODE=JSON",
                           help="answer a code with this JSON array")
        group.add_argument("--refuse", action="append", default=[], metavar="CODE[=TEXT]",
                           help="refuse a code (10001) with TEXT")
        group.add_argument("--bare", action="append", default=[], metavar="CODE|all",
                           help="pass an account or payment request without the value a step needs")
        group.add_argument("--wrong-type", action="append", default=[], metavar="CODE|all",
                           help="pass an account or payment request with payload elements of other types")
        faults = parser.add_argument_group("fault switches")
        faults.add_argument("--split", action="store_true", help="write the response byte by byte")
        faults.add_argument("--split-delay", type=float, default=0.0, metavar="MS",
                            help="pause between the bytes of --split")
        faults.add_argument("--delay", type=float, default=0.0, metavar="MS", help="wait before answering")
        faults.add_argument("--silent", action="store_true", help="answer nothing and hold the connection")
        faults.add_argument("--early-close", action="store_true", help="write half the response, then close")
        faults.add_argument("--chunks", type=int, default=1, metavar="N", help="the body in N chunks")
        faults.add_argument("--framing", choices=("chunked", "length", "close"), default="chunked",
                            help="chunked (default), Content-Length, or a body that ends with the connection")
        faults.add_argument("--error-page", action="store_true", help="answer 500 with an HTML page")
        faults.add_argument("--truncated-json", action="store_true",
                            help="a whole response around the first half of the JSON text")
        faults.add_argument("--endless", action="store_true", help="a chunked body that never ends")
        faults.add_argument("--never-accept", action="store_true",
                            help="listen on a second port whose backlog is full")

    def __init__(self, args):
        super().__init__(args)
        self.access_key = simserver.read_secret(None, args.access_key_file)
        self.tokens = set()
        self.issued = []  # the tokens passed 1002 answers gave, in order
        token = simserver.read_secret(args.token, args.token_file)
        if token:
            self.tokens.add(token)
        self.tokens_lock = threading.Lock()
        self.password = simserver.read_secret(args.password, args.password_file)
        self.scripts = {}
        if args.script:
            with open(args.script, encoding="utf-8") as handle:
                script = json.load(handle)
            for code, answers in script.items():
                if not isinstance(answers, list) or not answers:
                    raise ValueError("--script %s: not a list of answers" % code)
                self.scripts[int(code)] = answers
        self.asked = {}  # code -> requests answered so far
        self.answers = {}
        for entry in args.answer:
            code, _, text = entry.partition("=")
            answer = json.loads(text)
            if not isinstance(answer, list):
                raise ValueError("--answer %s: not a JSON array" % code)
            self.answers[int(code)] = answer
        self.refusals = {}
        for entry in args.refuse:
            code, _, text = entry.partition("=")
            for one in (admin_requests.REQUESTS if code == "all" else [int(code)]):
                self.refusals[one] = text or "拒绝"
        self.blackhole = None
        self.fillers = []
        if args.never_accept:
            self.blackhole = self._full_backlog(args.host)

    def _full_backlog(self, host):
        """A listener that never accepts, with its backlog filled by connections of its own: the
        kernel drops further connection requests, so a client's connect never completes."""
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind((host, 0))
        listener.listen(0)
        address = listener.getsockname()
        for _ in range(2):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect(address)
            except BlockingIOError:
                pass
            self.fillers.append(filler)
        time.sleep(0.1)  # the handshakes of the fillers that fit are done
        return listener

    def ready_ports(self):
        ports = super().ready_ports()
        if self.blackhole is not None:
            ports.append(self.blackhole.getsockname()[1])
        return ports

    # --- reading the request -------------------------------------------------------------------

    @staticmethod
    def read_head(conn):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.sock.recv(4096)
            if not chunk:
                return None
            data += chunk
            if len(data) > MAX_HEAD:
                raise Refusal("request head too long")
        return data.split(b"\r\n\r\n", 1)[0]

    @staticmethod
    def parse_head(head):
        """(target, headers) of a well-formed GET request, or a Refusal."""
        lines = head.split(b"\r\n")
        try:
            method, target, version = lines[0].decode("ascii").split(" ")
        except (UnicodeDecodeError, ValueError):
            raise Refusal("bad request line") from None
        if method != "GET" or version != "HTTP/1.1":
            raise Refusal("not a GET of HTTP/1.1")
        headers = {}
        for line in lines[1:]:
            name, sep, value = line.decode("latin-1").partition(":")
            if not sep:
                raise Refusal("bad header line")
            headers[name.strip().lower()] = value.strip()
        return target, headers

    @staticmethod
    def parse_query(query):
        """The pairs of the query string, decoded by Python's parser; every key once, in order."""
        try:
            pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, strict_parsing=True,
                                           encoding="utf-8", errors="strict", max_num_fields=200)
        except (ValueError, UnicodeDecodeError) as exc:
            raise Refusal("query: %s" % exc) from None
        keys = [key for key, _ in pairs]
        if len(set(keys)) != len(keys):
            raise Refusal("a key appears twice")
        if keys != sorted(keys, key=lambda k: k.encode("utf-8")):
            raise Refusal("keys out of order")
        return dict(pairs)

    # --- answering -----------------------------------------------------------------------------

    def answer_for(self, values):
        """The answer array of a decoded request."""
        text = values.get("requestCode", "")
        code = int(text) if text.isdigit() else 0
        given = set(values) - {"requestCode"}
        if code in admin_requests.REQUESTS:
            fault = admin_requests.check(code, values)
            if fault:
                self.recorder.write("mismatch", code=code, fault=fault)
                return [code, 10001, "参数错误"]
        elif code in KEYS:
            if given != KEYS[code]:
                return [code, 10001, "参数错误"]
            for key in given & INTEGER_KEYS:
                if not values[key].lstrip("-").isdigit():
                    return [code, 10001, "参数错误"]
        else:
            return [code, 10001, "未知请求"]
        if "vendor" in given and values["vendor"] != VENDOR:
            return [code, 10001, "未知厂商"]
        if code in (1002, 1003):
            if (not values["username"] or not values["password"]
                    or (self.args.user is not None and values["username"] != self.args.user)
                    or (self.password is not None and values["password"] != self.password)):
                return [code, 10001, "用户名或密码错误"]
            if self.access_key is not None and values["vendor_key"] != self.access_key:
                return [code, 10001, "接入密钥无效"]
        if code in self.refusals:
            return [code, 10001, self.refusals[code]]
        if code == 1002:
            scripted = self.scripted(code)
            if scripted is not None:
                return scripted
            token = secrets.token_hex(16)
            with self.tokens_lock:
                self.tokens.add(token)
                self.issued.append(token)
            answer = [code, 10000, token,
                      {"trade_master_priv": "Y", "notification_priv": "Y", "hot_instrument_priv": "N",
                       "pay_refund_priv": "Y"},
                      {"gender": "M", "profile": "3", "password_changed": "Y", "secured": "N",
                       "question_id": "1,2,3", "face_verification": "N"},
                      {"minRefundCommission": 200, "refundRate": 0.005}]
            return self.answers.get(code, answer)
        if "token" in given:
            with self.tokens_lock:
                known = values["token"] in self.tokens
            if not known:
                return [code, 10001, "令牌无效"]
        scripted = self.scripted(code)
        if scripted is not None:
            return scripted
        if code in self.answers:
            return self.answers[code]
        if code in admin_requests.REQUESTS:
            if self.switched(self.args.bare, code):
                return admin_requests.bare(code)
            if self.switched(self.args.wrong_type, code):
                return admin_requests.wrong_type(code)
            return admin_requests.passed(code)
        return [code, 10000] + PAYLOADS.get(code, [])

    def scripted(self, code):
        """The scripted answer of this request of code (a passed 1002's token issued), or None."""
        answers = self.scripts.get(code)
        if answers is None:
            return None
        with self.tokens_lock:
            turn = self.asked.get(code, 0)
            self.asked[code] = turn + 1
        answer = answers[min(turn, len(answers) - 1)]
        if (answer != "hold" and code == 1002 and isinstance(answer, list) and len(answer) > 2
                and answer[1] == 10000 and isinstance(answer[2], str)):
            with self.tokens_lock:
                self.tokens.add(answer[2])
                self.issued.append(answer[2])
        return answer

    @staticmethod
    def switched(entries, code):
        return "all" in entries or str(code) in entries

    def response_bytes(self, answer):
        args = self.args
        if args.error_page:
            return (b"HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: %d\r\n"
                    b"Connection: close\r\n\r\n" % len(ERROR_PAGE)) + ERROR_PAGE
        body = encode_body(answer)
        if args.truncated_json:
            body = body[:len(body) // 2]
        head = b"HTTP/1.1 200 OK\r\nContent-Type: text/plain;charset=UTF-8\r\nConnection: close\r\n"
        if args.framing == "length":
            return head + b"Content-Length: %d\r\n\r\n" % len(body) + body
        if args.framing == "close":
            return head + b"\r\n" + body
        pieces = max(1, min(args.chunks, len(body)))
        size = -(-len(body) // pieces)
        chunks = b"".join(b"%x\r\n%s\r\n" % (len(body[k:k + size]), body[k:k + size])
                          for k in range(0, len(body), size))
        return head + b"Transfer-Encoding: chunked\r\n\r\n" + chunks + b"0\r\n\r\n"

    def write(self, conn, data):
        if self.args.split:
            for k in range(len(data)):
                conn.sock.sendall(data[k:k + 1])
                if self.args.split_delay:
                    time.sleep(self.args.split_delay / 1000.0)
        else:
            conn.sock.sendall(data)

    def endless(self, conn):
        """A chunked body that never ends: chunks until the client goes."""
        conn.sock.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")
        piece = b"%5B0%2C" * 1000
        chunk = b"%x\r\n%s\r\n" % (len(piece), piece)
        sent = 0
        try:
            while True:
                conn.sock.sendall(chunk)
                sent += len(piece)
        except OSError:
            pass
        self.recorder.write("endless", conn=conn.number, sent=sent)

    def hold(self, conn):
        """Keeps the connection until the client closes it."""
        try:
            while conn.sock.recv(4096):
                pass
        except OSError:
            pass

    def handle_connection(self, conn):
        args = self.args
        try:
            head = self.read_head(conn)
            if head is None:
                return
            target, headers = self.parse_head(head)
            path, _, query = target.partition("?")
            if path != PATH:
                raise Refusal("path %s" % path)
            if "host" not in headers or headers.get("connection", "").lower() != "close":
                raise Refusal("Host and Connection: Close are required")
            values = self.parse_query(query)
        except Refusal as exc:
            self.recorder.write("refused", conn=conn.number, reason=str(exc))
            conn.sock.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            self.close(conn)
            return
        answer = self.answer_for(values)
        shown = {key: (REDACTED if key in SECRET_KEYS else value) for key, value in values.items()}
        code_text = values.get("requestCode", "")
        held = answer == "hold"
        with self.tokens_lock:
            # Which issued token the request carried (1 the first), without writing it down.
            token_of = self.issued.index(values["token"]) + 1 if values.get("token") in self.issued else 0
        self.recorder.write("request", conn=conn.number,
                            code=int(code_text) if code_text.isdigit() else answer[0], keys=list(values),
                            values=shown, host=headers["host"], token_of=token_of,
                            result=None if held else answer[1] if len(answer) > 1 else None)
        if args.delay:
            time.sleep(args.delay / 1000.0)
        if args.silent or answer == "hold":
            self.hold(conn)
            return
        if args.endless:
            self.endless(conn)
            return
        data = self.response_bytes(answer)
        if args.early_close:
            self.write(conn, data[:len(data) // 2])
            self.close(conn)
            return
        self.write(conn, data)
        self.recorder.write("answer", conn=conn.number, bytes=len(data))
        self.close(conn)


if __name__ == "__main__":
    AdminHub.main(__doc__.splitlines()[0])
