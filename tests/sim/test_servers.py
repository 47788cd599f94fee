"""Self-tests of the simulated servers: READY line and one main exchange each."""

import json
import os
import socket
import struct
import tempfile
import time
import unittest

import frames
from launch import SimProcess

KEY = "0123456789abcdefghijklmnopqrstuvwxyz01"  # dummy key of the real key's shape
TOKEN = "dummy-token-for-tests-0000000000000000"


def connect(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def recv_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise AssertionError("closed after %r" % data)
        data += chunk
    return data


def read_frames(sock, count, codec):
    reader = frames.FrameReader()
    got = []
    while len(got) < count:
        chunk = sock.recv(65536)
        if not chunk:
            raise AssertionError("closed after %d frames" % len(got))
        got += reader.feed(chunk)
    return [(f.msg_type, f.flags, codec.decode(f.wire, f.flags)) for f in got]


def socks_reply(sock):
    """One CONNECT or ASSOCIATE reply parsed by its length: (code, atyp, address bytes, port)."""
    version, code, _, atyp = recv_exact(sock, 4)
    assert version == 5
    size = {1: 4, 4: 16}.get(atyp) or recv_exact(sock, 1)[0]
    address = recv_exact(sock, size)
    (port,) = struct.unpack(">H", recv_exact(sock, 2))
    return code, atyp, address, port


def socks_request(command, port, host="127.0.0.1"):
    return bytes([5, command, 0, 1]) + socket.inet_aton(host) + struct.pack(">H", port)


class EchoTest(unittest.TestCase):
    def test_tcp_and_udp_echo(self):
        with SimProcess("tcp_echo.py") as echo:
            self.assertEqual(len(echo.ports), 2)
            with connect(echo.ports[0]) as sock:
                sock.sendall(b"ping")
                self.assertEqual(recv_exact(sock, 4), b"ping")
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
                udp.settimeout(5)
                udp.sendto(b"dgram", ("127.0.0.1", echo.ports[1]))
                self.assertEqual(udp.recvfrom(100), (b"dgram", ("127.0.0.1", echo.ports[1])))

    def test_reset_reaches_the_client(self):
        with SimProcess("tcp_echo.py", "--reset-after", "1") as echo, connect(echo.ports[0]) as sock:
            sock.sendall(b"x")
            with self.assertRaises(ConnectionResetError):
                while sock.recv(100):
                    pass


class Socks5Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.echo = SimProcess("tcp_echo.py")

    @classmethod
    def tearDownClass(cls):
        cls.echo.stop()

    def test_connect_with_and_without_authentication(self):
        cases = [((), b"\x05\x01\x00", None),
                 (("--user", "alice", "--password", "secret"), b"\x05\x01\x02", b"\x01\x05alice\x06secret")]
        for args, greeting, credentials in cases:
            with self.subTest(args=args), SimProcess("socks5_proxy.py", *args) as proxy, connect(proxy.port) as sock:
                sock.sendall(greeting)
                self.assertEqual(recv_exact(sock, 2), greeting[:1] + greeting[2:])
                if credentials:
                    sock.sendall(credentials)
                    self.assertEqual(recv_exact(sock, 2), b"\x01\x00")
                sock.sendall(socks_request(1, self.echo.ports[0]))
                code, atyp, address, _ = socks_reply(sock)
                self.assertEqual((code, atyp, address), (0, 1, socket.inet_aton("127.0.0.1")))
                sock.sendall(b"through the proxy")
                self.assertEqual(recv_exact(sock, 17), b"through the proxy")
                self.assertEqual(proxy.records("request")[0]["port"], self.echo.ports[0])

    def test_refusal_at_each_stage(self):
        cases = [("method", b"\x05\xff"), ("auth", b"\x05\x02\x01\x01"), ("connect", b"\x05\x02\x01\x00\x05\x05")]
        for stage, expected in cases:
            with self.subTest(stage=stage), SimProcess("socks5_proxy.py", "--user", "u", "--password", "p",
                                                       "--refuse", stage) as proxy, connect(proxy.port) as sock:
                sock.sendall(b"\x05\x01\x02")
                received = recv_exact(sock, 2)
                if received == b"\x05\x02":
                    sock.sendall(b"\x01\x01u\x01p")
                    received += recv_exact(sock, 2)
                if received.endswith(b"\x01\x00"):
                    sock.sendall(socks_request(1, self.echo.ports[0]))
                    received += recv_exact(sock, 2)
                self.assertEqual(received, expected)

    def test_wrong_password_is_refused_with_the_status_asked_for(self):
        for args, status in (((), 1), (("--auth-status", "0x10"), 0x10)):
            with self.subTest(args=args), SimProcess("socks5_proxy.py", "--user", "u", "--password", "p",
                                                     *args) as proxy, connect(proxy.port) as sock:
                sock.sendall(b"\x05\x01\x02")
                self.assertEqual(recv_exact(sock, 2), b"\x05\x02")
                sock.sendall(b"\x01\x01u\x05guess")
                self.assertEqual(recv_exact(sock, 2), bytes([1, status]))
                self.assertEqual(sock.recv(1), b"")  # then the proxy closes

    def test_split_reply_with_trailing_data_and_each_address_type(self):
        for atyp, address in ((3, b"localhost"), (4, socket.inet_pton(socket.AF_INET6, "::ffff:127.0.0.1"))):
            with self.subTest(atyp=atyp), SimProcess("socks5_proxy.py", "--byte-by-byte", "--byte-delay", "1",
                                                     "--extra-data", "EXTRA", "--reply-atyp", atyp) as proxy:
                with connect(proxy.port) as sock:
                    sock.sendall(b"\x05\x01\x00")
                    self.assertEqual(recv_exact(sock, 2), b"\x05\x00")
                    sock.sendall(socks_request(1, self.echo.ports[0]))
                    self.assertEqual(socks_reply(sock)[:3], (0, atyp, address))
                    self.assertEqual(recv_exact(sock, 5), b"EXTRA")

    def test_udp_associate_relays_both_ways(self):
        for args in ((), ("--relay-zero",)):
            with self.subTest(args=args), SimProcess("socks5_proxy.py", *args) as proxy, connect(proxy.port) as ctl:
                ctl.sendall(b"\x05\x01\x00")
                recv_exact(ctl, 2)
                ctl.sendall(socks_request(3, 0, "0.0.0.0"))
                code, atyp, address, relay_port = socks_reply(ctl)
                self.assertEqual((code, atyp), (0, 1))
                self.assertEqual(address, socket.inet_aton("0.0.0.0" if args else "127.0.0.1"))
                with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
                    udp.settimeout(5)
                    header = b"\x00\x00\x00\x01" + socket.inet_aton("127.0.0.1") + struct.pack(">H", self.echo.ports[1])
                    udp.sendto(header + b"relayed", ("127.0.0.1", relay_port))
                    data, source = udp.recvfrom(2000)
                self.assertEqual(source, ("127.0.0.1", relay_port))
                self.assertEqual(data, header + b"relayed")


class FrameServerTest(unittest.TestCase):
    def test_echo_under_each_flag_split_and_merged(self):
        codec = frames.Codec(KEY)
        sent = [(10 + flags, flags, frames.pattern_payload(size)) for flags in range(4) for size in (0, 1, 3000)]
        for args in (("--split", "1"), ("--merge", "12")):
            with self.subTest(args=args), SimProcess("frame_echo.py", "--rc4-key", KEY, *args) as server:
                with connect(server.port) as sock:
                    sock.sendall(b"".join(codec.frame(p, t, f) for t, f, p in sent))
                    self.assertEqual(read_frames(sock, len(sent), codec), sent)
                self.assertEqual([r["length"] for r in server.records("frame")][:4], [0, 1, 3000, 20])

    def test_push_and_reset(self):
        codec = frames.Codec(KEY)
        # The server pushes and resets at once: on a busy machine the reset can overtake the
        # client's connect or its read (a reset discards what was not read yet). Some attempt must
        # see the push and then the reset; none may see anything else.
        seen = False
        with SimProcess("frame_echo.py", "--rc4-key", KEY, "--push", "300:3:9", "--reset-after", "0") as server:
            for _ in range(10):
                try:
                    with connect(server.port) as sock:
                        got = read_frames(sock, 1, codec)
                        self.assertEqual(got, [(9, 3, frames.pattern_payload(300))])
                        with self.assertRaises(ConnectionResetError):
                            sock.recv(100)
                        seen = True
                        break
                except ConnectionResetError:
                    continue
        self.assertTrue(seen)


    def test_reply_held_until_the_file_exists(self):
        codec = frames.Codec(KEY)
        with tempfile.TemporaryDirectory() as folder:
            release = os.path.join(folder, "release")
            with SimProcess("frame_echo.py", "--rc4-key", KEY, "--hold-until", release) as server:
                with connect(server.port) as sock:
                    sock.sendall(codec.frame(b"held", 9, 2))
                    server.wait_records("frame")
                    sock.settimeout(0.3)
                    with self.assertRaises(socket.timeout):
                        sock.recv(100)
                    open(release, "w").close()
                    sock.settimeout(5)
                    self.assertEqual(read_frames(sock, 1, codec), [(9, 2, b"held")])


class ReadPauseTest(unittest.TestCase):
    def test_reading_stops_after_n_frames_for_a_while(self):
        with SimProcess("frame_echo.py", "--read-pause", "1:400") as sim:
            codec = frames.Codec(None)
            with connect(sim.ports[0]) as sock:
                # The pause starts when the server has read the first frame, so only a clock read
                # before that frame is sent bounds it from below on a busy machine.
                sent = time.monotonic()
                sock.sendall(frames.pack_header(3, 7, 0) + b"one")
                self.assertEqual(read_frames(sock, 1, codec)[0][2], b"one")
                sock.sendall(frames.pack_header(3, 7, 0) + b"two")
                self.assertEqual(read_frames(sock, 1, codec)[0][2], b"two")
                self.assertGreaterEqual(time.monotonic() - sent, 0.4)
            self.assertEqual(sim.wait_records("read_pause", 1)[0]["ms"], 400)


class ForgedAnswersTest(unittest.TestCase):
    def test_every_identifier_then_the_marker(self):
        codec = frames.Codec()
        with SimProcess("forged_answers.py", "--first", 5, "--last", 7) as server, connect(server.port) as sock:
            got = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, 4, codec)]
        self.assertEqual([g[:2] for g in got], [[1001, "5"], [1001, "6"], [1001, "7"], [99999, 0]])
        self.assertEqual(got[0][2][3], "forged-session-key")


class TradeGatewayTest(unittest.TestCase):
    def test_heartbeat_is_answered_with_type_4(self):
        codec = frames.Codec(KEY)
        beat = b'[3,[1000,"sk"]]\n\x00'
        with SimProcess("trade_gateway.py", "--rc4-key", KEY, "--investor-id", 1000, "--session-key", "sk") as gw:
            with connect(gw.port) as sock:
                sock.sendall(codec.frame(beat, 3, 0) + codec.frame(b'[3,[1000,"wrong"]]\n', 3, 0))
                self.assertEqual(read_frames(sock, 2, codec), [(4, 0, beat), (4, 0, b'[3,[1000,"wrong"]]\n')])
            checks = [r["heartbeat"] for r in gw.records("frame")]
        self.assertEqual([c["ok"] for c in checks], [True, False])
        self.assertEqual(len(checks[1]["errors"]), 2)  # no NUL, wrong key


class TradeGatewayCommandTest(unittest.TestCase):
    """Gateway authentication and heartbeat mode after a log-in at the authentication server."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="sim-sessions-")
        cls.session_file = os.path.join(cls.folder.name, "sessions.jsonl")
        cls.auth = SimProcess("auth_server.py", "--rc4-key", KEY, "--token", TOKEN, "--investor-id", 880001,
                              "--session-id", 31, "--session-key", "sk-issued", "--session-file", cls.session_file)
        codec = frames.Codec(KEY)
        ident = ["u", "pw", "m", "d", "l", "p"]
        body = ["TRVK", TOKEN, "ctc", "investor", "2.0.2.0", 0, 0]
        with connect(cls.auth.port) as sock:
            sock.sendall(codec.frame(json.dumps([1001, "5", ident, body]).encode("gbk"), 105, 2))
            ((_, _, answer),) = read_frames(sock, 1, codec)
        cls.session = json.loads(answer.decode("gbk"))[2][1:4]  # session id, investor id, key

    @classmethod
    def tearDownClass(cls):
        cls.auth.stop()
        cls.folder.cleanup()

    def header(self, key=None):
        session_id, investor_id, session_key = self.session
        return [investor_id, session_id, key if key is not None else session_key]

    def exchange(self, gateway, requests, answers=None, msg_type=101):
        codec = frames.Codec(KEY)
        texts = [json.dumps(r, ensure_ascii=False).encode("gbk") + b"\x00" for r in requests]
        with connect(gateway.port) as sock:
            sock.sendall(b"".join(codec.frame(t, msg_type, 2) for t in texts))
            got = read_frames(sock, len(requests) if answers is None else answers, codec)
        return [json.loads(payload.decode("gbk")) for _, _, payload in got]

    def gateway(self, *args):
        return SimProcess("trade_gateway.py", "--rc4-key", KEY, "--session-file", self.session_file, *args)

    def test_issued_session_authenticates_then_sets_the_heartbeat_mode(self):
        with self.gateway() as gw:
            answers = self.exchange(gw, [[9, "1", self.header(), {}], [13, "2", self.header(), {}]])
            records = gw.records("frame")
        self.assertEqual(answers, [[9, "1", [10000]], [13, "2", [10000]]])
        self.assertEqual([r["answer"] for r in records], ["passed", "passed"])
        self.assertEqual(records[0]["investor_id"], 880001)

    def test_refusals(self):
        good = self.header()
        cases = [
            ((), [[9, "1", self.header("stolen-key"), {}]], [10001, "会话无效"]),
            ((), [[9, "1", [880001, 31], {}]], [10001, "会话无效"]),
            ((), [[13, "1", good, {}]], [10001, "交易网关尚未认证"]),
            (("--auth-answer", "refuse", "--refuse-text", "网关维护中"), [[9, "1", good, {}]], [10001, "网关维护中"]),
            (("--ping-answer", "refuse"), [[9, "1", good, {}], [13, "2", good, {}]], [10001, "交易网关拒绝请求"]),
            ((), [[9, "1", good, {}], [13, "2", self.header("other"), {}]], [10001, "会话无效"]),
            ((), [[9, "1", good, {}], [2999, "2", good, {}]], [10001, "未知命令"]),
            ((), [[9, "1", good, {"x": 1}]], [10001, "请求格式错误"]),
        ]
        for args, requests, expected in cases:
            with self.subTest(args=args, requests=requests), self.gateway(*args) as gw:
                answers = self.exchange(gw, requests)
                self.assertEqual(answers[-1][2], expected)

    def test_sessions_given_on_the_command_line(self):
        with SimProcess("trade_gateway.py", "--rc4-key", KEY, "--investor-id", 7, "--session-key", "k7") as gw:
            answers = self.exchange(gw, [[9, "1", [7, 99, "k7"], {}], [9, "2", [8, 99, "k7"], {}]])
        self.assertEqual([a[2] for a in answers], [[10000], [10001, "会话无效"]])

    def test_held_commands_wait_until_the_gateway_drops_the_link(self):
        good = self.header()
        requests = [[9, "1", good, {}]] + [[13, str(n), good, {}] for n in range(2, 5)]
        with self.gateway("--hold", "13", "--close-after", "4") as gw:
            codec = frames.Codec(KEY)
            with connect(gw.port) as sock:
                sock.sendall(b"".join(codec.frame(json.dumps(r).encode("gbk"), 101, 2) for r in requests))
                got = read_frames(sock, 1, codec)
                self.assertEqual(sock.recv(100), b"")  # closed without answering the held ones
            held = [r.get("held", False) for r in gw.records("frame")]
        self.assertEqual(json.loads(got[0][2].decode("gbk")), [9, "1", [10000]])
        self.assertEqual(held, [False, True, True, True])

    def test_frames_are_lost_from_the_order_past_the_limit(self):
        good = self.header()
        order = {"offset_flag": 1, "instrument_id": "rb2410", "direction": 1, "hedge_flag": 1,
                 "pos_type": 2, "vol_total_original": 1, "order_type": 0, "price": 3500}
        requests = [[9, "1", good, {}]] + [[2001, str(n), good, dict(order, request_id=str(n))]
                                           for n in range(2, 6)]
        with self.gateway("--fill", "never", "--hold", "2001", "--deaf-after-orders", "2") as gw:
            codec = frames.Codec(KEY)
            with connect(gw.port) as sock:
                sock.sendall(b"".join(codec.frame(json.dumps(r).encode("gbk"), 101, 2) for r in requests))
                read_frames(sock, 1, codec)
                sock.sendall(codec.frame(json.dumps([13, "9", good, {}]).encode("gbk"), 101, 2))
                sock.settimeout(0.5)
                with self.assertRaises(socket.timeout):
                    sock.recv(100)  # nothing more is answered
            handled = [r["json"][1] for r in gw.records("frame")]
            deaf = gw.records("deaf")
            unheard = gw.records("unheard")
        self.assertEqual(handled, ["1", "2", "3", "4"])  # the third order came and was lost
        self.assertEqual([d["orders"] for d in deaf], [2])
        self.assertEqual(len(unheard), 2)  # the fourth order and the heartbeat-mode command


class AuthServerTest(unittest.TestCase):
    def request(self, force=0, token=TOKEN, user="张三"):
        ident = [user, "pw", "00:11:22:33:44:55", "DISK1", "10.0.0.2", "0.0.0.0"]
        body = ["TRVK", token, "cnc", "investor", "2.0.2.0", 0, force]
        return (json.dumps([1001, "123456789", ident, body], ensure_ascii=False, separators=(",", ":")) + "\n")

    def exchange(self, server, *texts):
        codec = frames.Codec(KEY)
        with connect(server.port) as sock:
            sock.sendall(b"".join(codec.frame(t.encode("gbk") + b"\x00", 105, 2) for t in texts))
            answers = read_frames(sock, len(texts), codec)
        self.assertTrue(all(a[:2] == (105, 2) for a in answers))
        return [json.loads(a[2].decode("gbk")) for a in answers]

    def test_pass_then_session_check(self):
        args = ("--rc4-key", KEY, "--token", TOKEN, "--trade-server", "127.0.0.1:7001", "--query-server",
                "127.0.0.1:7002", "--market-server", "127.0.0.1:7003", "--market-server", "127.0.0.1:7004",
                "--server-time", "1700000000", "--session-key", "key1")
        with SimProcess("auth_server.py", *args) as server:
            passed, check = self.exchange(server, self.request(), '[11,"77"]')
            record = server.records("frame")[0]
        servers = ["127.0.0.1:7001", "127.0.0.1:7002", ["127.0.0.1:7003", "127.0.0.1:7004"], "", 1700000000]
        self.assertEqual(passed, [1001, "123456789", [10000, 1, 1000, "key1", servers]])
        self.assertEqual(check, [11, "77", [10000, 1, 1000, "key1", servers]])
        self.assertEqual((record["errors"], record["request"]["user"], record["request"]["token_ok"]), ([], "张三", True))
        self.assertNotIn(TOKEN, json.dumps(record))

    def test_refusals(self):
        cases = [
            ((), {"token": "wrong"}, [10001, "客户端令牌无效"]),
            (("--answer", "refuse"), {}, [10001, "用户名或密码错误"]),
            (("--answer", "retry", "--refuse-text", "已在别处登录"), {}, [10001, 1, "已在别处登录"]),
            (("--answer", "retry"), {"force": 1}, 10000),
            (("--user", "other"), {}, [10001, "用户名或密码错误"]),
        ]
        for args, request, expected in cases:
            with self.subTest(args=args, request=request), \
                    SimProcess("auth_server.py", "--rc4-key", KEY, "--token", TOKEN, *args) as server:
                (answer,) = self.exchange(server, self.request(**request))
                result = answer[2][0] if expected == 10000 else answer[2]
                self.assertEqual(result, expected)

    def test_misshapen_request_is_refused_and_its_token_not_recorded(self):
        text = json.dumps([1001, "9", ["u", "p", "m", "d", "l", "i"], ["TRVK", TOKEN, "ctc", "investor", "2.0.2.0", 0, 0, 1]])
        with SimProcess("auth_server.py", "--rc4-key", KEY, "--token", TOKEN) as server:
            (answer,) = self.exchange(server, text)
            record = server.records("frame")[0]
        self.assertEqual(answer[2], [10001, "请求格式错误"])
        self.assertNotIn(TOKEN, json.dumps(record))

    def test_malformed_answer(self):
        with SimProcess("auth_server.py", "--rc4-key", KEY, "--token", TOKEN, "--answer", "not-json") as server:
            codec = frames.Codec(KEY)
            with connect(server.port) as sock:
                sock.sendall(codec.frame(self.request().encode("gbk"), 105, 2))
                ((_, _, payload),) = read_frames(sock, 1, codec)
        with self.assertRaises(ValueError):
            json.loads(payload.decode("gbk"))


class PublicIpTest(unittest.TestCase):
    def test_address_and_garbage(self):
        for args, check in (((), lambda data: data == b"127.0.0.1"), (("--garbage",), lambda data: b"\x00" in data)):
            with self.subTest(args=args), SimProcess("public_ip.py", *args) as server, connect(server.port) as sock:
                data = b""
                while True:
                    chunk = sock.recv(1000)
                    if not chunk:
                        break
                    data += chunk
                self.assertTrue(check(data), data)


if __name__ == "__main__":
    unittest.main()


def realtime_request(sock, code, ident, session, codes):
    """One TCP request of the real-time link: [identifier, S, codes] closed by two NUL bytes."""
    text = json.dumps([ident, session, codes], separators=(",", ":")).encode()
    sock.sendall(frames.pack_header(len(text) + 2, code, 0) + text + b"\x00\x00")


class RealtimeServerTest(unittest.TestCase):
    SESSION = [7, 1000, "key"]

    def test_tcp_log_in_subscribe_quote_and_wrong_identifier(self):
        with SimProcess("realtime_server.py", "--instrument", "rb2410=42", "--levels", "2",
                        "--wrong-seq", "1", "--wrong-refuses") as sim:
            codec = frames.Codec(None)
            with connect(sim.ports[0]) as sock:
                def request(code, ident, codes):
                    realtime_request(sock, code, ident, self.SESSION, codes)
                request(9, "11", [])
                got = read_frames(sock, 2, codec)
                self.assertEqual([(t, json.loads(p.decode("gbk"))) for t, _, p in got],
                                 [(9, ["119", [10001, "拒绝"]]), (9, ["11", [10000]])])
                request(110, "12", ["rb2410"])
                answer, quote = read_frames(sock, 2, codec)
                self.assertEqual(json.loads(answer[2]), ["12", [10000]])
                self.assertEqual((quote[0], len(quote[2])), (103, 82 + 2 * 16))
                self.assertEqual(struct.unpack_from("<I", quote[2], 24)[0], 42)
            requests = sim.wait_records("request", 2)
            self.assertEqual([(r["name"], r["errors"]) for r in requests], [("TCP_CONNECT", []), ("SUB", [])])

    def test_ignored_request_gets_no_answer_while_quotes_go_on(self):
        with SimProcess("realtime_server.py", "--ignore-request", "3", "--quote-interval", "10") as sim:
            codec = frames.Codec(None)
            with connect(sim.ports[0]) as sock:
                def request(code, ident, codes):
                    realtime_request(sock, code, ident, self.SESSION, codes)
                request(9, "11", [])
                request(110, "12", ["rb2410"])
                read_frames(sock, 3, codec)  # two answers and the first quote
                request(110, "13", ["cu2409"])
                request(10, "14", [])
                got = read_frames(sock, 6, codec)
            requests = sim.wait_records("request", 4)
        # Only quotes of rb2410 follow: the third request is not answered, the fourth is.
        self.assertEqual(sorted({t for t, _, _ in got}), [10, 103])
        self.assertEqual([json.loads(p) for t, _, p in got if t != 103], [["14", [10000]]])
        self.assertEqual([r["answered"] for r in requests], [True, True, False, True])

    def test_ping_delays_in_order_then_the_default(self):
        with SimProcess("realtime_server.py", "--ping-delays", "300,0", "--ping-delay", "150") as sim:
            codec = frames.Codec(None)
            with connect(sim.ports[0]) as sock:
                waits = []
                for ident in ("1", "2", "3"):
                    text = json.dumps([ident, self.SESSION, {}], separators=(",", ":")).encode() + b"\n\x00"
                    sent = time.monotonic()
                    sock.sendall(frames.pack_header(len(text), 10, 0) + text)
                    read_frames(sock, 1, codec)
                    waits.append(time.monotonic() - sent)
        # Delays only lengthen a round: lower bounds, and the undelayed one shortest.
        self.assertGreaterEqual(waits[0], 0.3)
        self.assertGreaterEqual(waits[2], 0.15)
        self.assertLess(waits[1], min(waits[0], waits[2]))

    def test_scripted_quotes_follow_the_subscription_in_order(self):
        script = [
            {"code": "rb2410", "volume": 100, "turnover": 1000, "time": "21:00:01.000",
             "levels": [[3499, 1, 3501, 2], [3498, 3, 3502, 4], [3497, 5, 3503, 6]]},
            {"code": "rb2410", "volume": 130, "turnover": 1400, "trading_day": 20240306,
             "action_day": 20240306, "level_count": 7, "levels": [[1, 2, 3, 4]] * 5},
            {"code": "rb2410", "number": 999, "volume": 1, "turnover": 1},
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "script.json")
            with open(path, "w") as f:
                json.dump(script, f)
            with SimProcess("realtime_server.py", "--instrument", "rb2410=42", "--script", path) as sim:
                codec = frames.Codec(None)
                with connect(sim.ports[0]) as sock:
                    text = json.dumps(["12", self.SESSION, ["rb2410"]], separators=(",", ":")).encode()
                    sock.sendall(frames.pack_header(len(text) + 2, 110, 0) + text + b"\x00\x00")
                    got = read_frames(sock, 4, codec)
        quotes = [p for t, _, p in got if t == 103]
        self.assertEqual([len(q) for q in quotes], [82 + 48, 82 + 80, 82])
        fields = [struct.unpack_from("<III12sI", q) for q in quotes]
        self.assertEqual([(f[1], f[2], f[3], f[4]) for f in fields],
                         [(20240305, 20240305, b"21:00:01.000", 42),
                          (20240306, 20240306, b"09:30:01.500", 42),
                          (20240305, 20240305, b"09:30:01.500", 999)])
        self.assertEqual([struct.unpack_from("<qiI", q, 44)[::2] for q in quotes],
                         [(1000, 100), (1400, 130), (1, 1)])
        self.assertEqual([struct.unpack_from("<h", q, 80)[0] for q in quotes], [3, 7, 0])
        self.assertEqual(struct.unpack_from("<iiii", quotes[0], 82 + 32), (3497, 5, 3503, 6))

    def test_udp_acknowledgements_dropped_then_given(self):
        with SimProcess("realtime_server.py", "--drop-acks", "1") as sim:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
                sock.settimeout(5)
                text = json.dumps([self.SESSION], separators=(",", ":")).encode() + b"\n\x00"
                sock.sendto(struct.pack("<IHHI", 0, 6, 0, 1) + text, ("127.0.0.1", sim.ports[1]))
                sock.sendto(struct.pack("<IHHI", 0, 6, 0, 2) + text, ("127.0.0.1", sim.ports[1]))
                ack, _ = sock.recvfrom(100)
                self.assertEqual(ack, struct.pack("<IHHI", 0, 8, 0, 2))
            requests = sim.wait_records("request", 2)
            self.assertEqual([(r["seq"], r["answered"], r["errors"]) for r in requests],
                             [(1, False, []), (2, True, [])])
