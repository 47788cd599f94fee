"""Self-test of the simulated administration hub: the query decoded and checked per code, tokens,
and the response shape of every fault switch."""

import json
import os
import socket
import tempfile
import unittest
import urllib.parse

import admin_requests
from admin_hub import decode_body, encode_body
from launch import SimProcess

TOKEN = "dummy-hub-token"


def query(pairs):
    return "&".join("%s=%s" % (k, urllib.parse.quote(str(v), safe="")) for k, v in sorted(pairs.items()))


def request_bytes(pairs, host="hub.test"):
    return ("GET /websocial/hub?%s HTTP/1.1\r\nHost: %s\r\nConnection: Close\r\n\r\n"
            % (query(pairs), host)).encode("ascii")


def exchange(port, data, limit=None):
    """Sends data and reads until the hub closes (or limit bytes arrived)."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
        sock.sendall(data)
        got = b""
        while limit is None or len(got) < limit:
            chunk = sock.recv(65536)
            if not chunk:
                break
            got += chunk
        return got


def dechunk(body):
    """The data of a chunked body and whether its last chunk arrived."""
    data = b""
    while body:
        size_line, _, rest = body.partition(b"\r\n")
        size = int(size_line, 16)
        if size == 0:
            return data, True
        data += rest[:size]
        body = rest[size + 2:]
    return data, False


def split_response(raw):
    head, _, body = raw.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {k.lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}
    return lines[0], headers, body


def answer_of(test, hub, pairs):
    """The answer array of one request to hub (a whole chunked body)."""
    _, _, body = split_response(exchange(hub.port, request_bytes(pairs)))
    data, ended = dechunk(body)
    test.assertTrue(ended)
    return decode_body(data)


SMS = {"requestCode": 3001, "cell": "13800000000", "platform": "PC", "simu": 1, "vendor": "TRVK"}
HOT = {"requestCode": 3004, "token": TOKEN}


class AnswersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.hub = SimProcess("admin_hub.py", "--token", TOKEN, "--refuse", "3015=号码已注册",
                             "--answer", '3014=[3014,10000,"改了"]')

    @classmethod
    def tearDownClass(cls):
        cls.hub.stop()

    def answer(self, pairs):
        status, headers, body = split_response(exchange(self.hub.port, request_bytes(pairs)))
        self.assertEqual(status, "HTTP/1.1 200 OK")
        self.assertEqual(headers["transfer-encoding"], "chunked")
        data, ended = dechunk(body)
        self.assertTrue(ended)
        return decode_body(data)

    def test_keys_tokens_and_values_per_code(self):
        odd = "中文 & = + # % \r\n\x00 end"
        cases = [
            (SMS, [3001, 10000, "验证码已发送"]),
            (dict(SMS, cell=odd), [3001, 10000, "验证码已发送"]),
            (dict(SMS, vendor="OTHER"), [3001, 10001, "未知厂商"]),
            ({k: v for k, v in SMS.items() if k != "platform"}, [3001, 10001, "参数错误"]),
            (dict(SMS, extra="x"), [3001, 10001, "参数错误"]),
            (dict(SMS, simu="one"), [3001, 10001, "参数错误"]),
            (HOT, [3004, 10000, ["rb2501", "IF2412"]]),
            (dict(HOT, token="stolen"), [3004, 10001, "令牌无效"]),
            ({"requestCode": 3015, "token": TOKEN, "cell": "1"}, [3015, 10001, "号码已注册"]),
            ({"requestCode": 3014, "token": TOKEN, "code": "1"}, [3014, 10000, "改了"]),
            ({"requestCode": 9999}, [9999, 10001, "未知请求"]),
        ]
        for pairs, expected in cases:
            with self.subTest(pairs=pairs):
                self.assertEqual(self.answer(pairs), expected)
        recorded = [r for r in self.hub.wait_records("request", len(cases)) if r["values"].get("cell") == odd]
        self.assertEqual(len(recorded), 1)  # the odd value arrived whole, as one pair
        self.assertEqual(recorded[0]["keys"], sorted(SMS))

    def test_user_permission_issues_a_token_the_next_request_passes_with(self):
        answer = self.answer({"requestCode": 1002, "username": "u", "password": "p", "vendor": "TRVK",
                              "vendor_key": "k"})
        self.assertEqual(answer[1], 10000)
        self.assertEqual(self.answer(dict(HOT, token=answer[2]))[1], 10000)
        for record in self.hub.wait_records("request", 2):
            for secret in set(record["values"]) & {"password", "vendor_key", "token"}:
                self.assertEqual(record["values"][secret], "<redacted>")

    def test_malformed_requests_are_refused_with_400(self):
        bad = [
            b"POST /websocial/hub?requestCode=3004 HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n",
            b"GET /other?requestCode=3004 HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n",
            b"GET /websocial/hub?requestCode=3004&token=a&token=b HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n",
            b"GET /websocial/hub?token=a&requestCode=3004 HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n",
            b"GET /websocial/hub?requestCode=3004&token=%FF HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n",
            b"GET /websocial/hub?requestCode=3004 HTTP/1.1\r\nConnection: Close\r\n\r\n",
        ]
        for data in bad:
            with self.subTest(data=data):
                status, _, _ = split_response(exchange(self.hub.port, data))
                self.assertEqual(status, "HTTP/1.1 400 Bad Request")


LOGIN = {"requestCode": 1002, "username": "trader01", "password": "pw", "vendor": "TRVK", "vendor_key": "key"}


class SessionTest(unittest.TestCase):
    """The session requests: the log-in they prove, the tokens 1002 issues, the scripted answers."""

    def start(self, script=None, *switches):
        args = ["--user", "trader01", "--password", "pw", *switches]
        if script is not None:
            folder = tempfile.TemporaryDirectory()
            self.addCleanup(folder.cleanup)
            path = os.path.join(folder.name, "script.json")
            with open(path, "w", encoding="utf-8") as handle:
                json.dump(script, handle, ensure_ascii=False)
            args += ["--script", path]
        hub = SimProcess("admin_hub.py", *args)
        self.addCleanup(hub.stop)
        return hub

    answer = answer_of

    def test_log_in_proof_of_1002_and_1003(self):
        key_file = tempfile.NamedTemporaryFile("w", suffix=".key", delete=False)
        key_file.write("key\n")
        key_file.close()
        self.addCleanup(os.unlink, key_file.name)
        hub = self.start(None, "--access-key-file", key_file.name)
        token = self.answer(hub, LOGIN)[2]
        exit_request = dict(LOGIN, requestCode=1003, token=token)
        cases = [
            (dict(LOGIN, username="other"), "用户名或密码错误"),
            (dict(LOGIN, password="wrong"), "用户名或密码错误"),
            (dict(LOGIN, password=""), "用户名或密码错误"),
            (dict(LOGIN, vendor_key="other"), "接入密钥无效"),
            (dict(LOGIN, vendor="OTHER"), "未知厂商"),
            (dict(exit_request, password="wrong"), "用户名或密码错误"),
            (dict(exit_request, vendor_key="other"), "接入密钥无效"),
            (dict(exit_request, token="stolen"), "令牌无效"),
            ({k: v for k, v in LOGIN.items() if k != "vendor_key"}, "参数错误"),
        ]
        for pairs, text in cases:
            with self.subTest(pairs=pairs):
                self.assertEqual(self.answer(hub, pairs), [pairs["requestCode"], 10001, text])
        self.assertEqual(self.answer(hub, exit_request), [1003, 10000, ""])

    def test_only_tokens_the_hub_issued_pass_and_records_say_which(self):
        hub = self.start()
        first = self.answer(hub, LOGIN)[2]
        second = self.answer(hub, LOGIN)[2]
        self.assertNotEqual(first, second)
        for pairs in ({"requestCode": 1008, "token": second}, {"requestCode": 3004, "token": first},
                      {"requestCode": 3003, "token": second, "pageNum": 0, "rowCount": 20}):
            self.assertEqual(self.answer(hub, pairs)[1], 10000)
        self.assertEqual(self.answer(hub, {"requestCode": 1008, "token": ""})[1], 10001)
        records = hub.wait_records("request", 6)
        self.assertEqual([r["token_of"] for r in records], [0, 0, 2, 1, 2, 0])

    def test_scripted_answers_in_turn_with_held_and_issued_tokens(self):
        rules = [[1008, 10000, {"enabled": 1, "trade_rule_details": []}], [1008, 10001, "暂停"]]
        hub = self.start({"1002": [[1002, 10000, "scripted-token"]], "1008": rules, "3004": ["hold"]})
        self.assertEqual(self.answer(hub, LOGIN), [1002, 10000, "scripted-token"])
        asked = {"requestCode": 1008, "token": "scripted-token"}
        self.assertEqual([self.answer(hub, asked) for _ in range(3)], [rules[0], rules[1], rules[1]])
        with socket.create_connection(("127.0.0.1", hub.port), timeout=5) as sock:
            sock.sendall(request_bytes({"requestCode": 3004, "token": "scripted-token"}))
            self.assertEqual(len(hub.wait_records("request", 5)), 5)
            sock.settimeout(0.2)
            with self.assertRaises(socket.timeout):
                sock.recv(10)
        self.assertIsNone(hub.records("request")[-1]["result"])


def well_formed(code):
    """A request of an account or payment code with a value of the right type for every key."""
    pairs = {"requestCode": code}
    for key, kind in admin_requests.REQUESTS[code].items():
        pairs[key] = TOKEN if key == "token" else "TRVK" if key == "vendor" else 7 if kind == "int" else "文字 &="
    return pairs


class AccountAndPaymentTest(unittest.TestCase):
    """Every account, investor, bank-card and payment code checked against its own table."""

    def start(self, *switches):
        hub = SimProcess("admin_hub.py", "--token", TOKEN, *switches)
        self.addCleanup(hub.stop)
        return hub

    answer = answer_of

    def test_each_code_checks_its_keys_and_value_types(self):
        hub = self.start()
        mismatches = 0
        for code, keys in sorted(admin_requests.REQUESTS.items()):
            with self.subTest(code=code):
                good = well_formed(code)
                self.assertEqual(self.answer(hub, good), admin_requests.passed(code))
                for optional in admin_requests.OPTIONAL.get(code, ()):
                    left_out = {k: v for k, v in good.items() if k != optional}
                    self.assertEqual(self.answer(hub, left_out), admin_requests.passed(code))
                needed = sorted(set(keys) - admin_requests.OPTIONAL.get(code, set()))
                bad = [{k: v for k, v in good.items() if k != needed[0]}, dict(good, extra="x")]
                bad += [dict(good, **{key: "7x"}) for key, kind in keys.items() if kind == "int"]
                for pairs in bad:
                    self.assertEqual(self.answer(hub, pairs), [code, 10001, "参数错误"])
                mismatches += len(bad)
        self.assertEqual(len(hub.wait_records("mismatch", mismatches)), mismatches)

    def test_bare_wrong_type_and_refusal_switches(self):
        cases = [
            (["--bare", "all"], 4004, [4004, 10000, {}]),
            (["--bare", "all"], 4006, [4006, 10000]),
            (["--bare", "4006"], 4004, admin_requests.passed(4004)),
            (["--wrong-type", "all"], 2003, [2003, 10000, 7, {"list": [{"balance": 100000}]}]),
            (["--wrong-type", "4007"], 4007, [4007, 10000, [{"sessionToken": "S0001"}]]),
            (["--refuse", "all=关闭"], 3013, [3013, 10001, "关闭"]),
        ]
        for switches, code, expected in cases:
            with self.subTest(switches=switches, code=code):
                self.assertEqual(self.answer(self.start(*switches), well_formed(code)), expected)


class SwitchTest(unittest.TestCase):
    def run_switch(self, *switches, limit=None):
        hub = SimProcess("admin_hub.py", "--token", TOKEN, *switches)
        self.addCleanup(hub.stop)
        return hub, exchange(hub.port, request_bytes(HOT), limit)

    def test_whole_answers_in_every_framing(self):
        expected = [3004, 10000, ["rb2501", "IF2412"]]
        for switches in ([], ["--split"], ["--chunks", "5"], ["--framing", "length"], ["--framing", "close"],
                         ["--delay", "50"]):
            with self.subTest(switches=switches):
                _, raw = self.run_switch(*switches)
                _, headers, body = split_response(raw)
                if "content-length" in headers:
                    self.assertEqual(int(headers["content-length"]), len(body))
                    data, chunks = body, 0
                elif "transfer-encoding" in headers:
                    data, ended = dechunk(body)
                    self.assertTrue(ended)
                    chunks = body.count(b"\r\n") // 2
                else:
                    data, chunks = body, 0
                self.assertEqual(decode_body(data), expected)
                if "--chunks" in switches:
                    self.assertEqual(chunks, 5 + 1)

    def test_broken_answers(self):
        _, raw = self.run_switch("--error-page")
        self.assertTrue(raw.startswith(b"HTTP/1.1 500 "))
        _, raw = self.run_switch("--truncated-json")
        data, ended = dechunk(split_response(raw)[2])
        self.assertTrue(ended)
        with self.assertRaises(ValueError):
            decode_body(data)
        _, whole = self.run_switch()
        _, raw = self.run_switch("--early-close")
        self.assertEqual(raw, whole[:len(whole) // 2])
        hub, raw = self.run_switch("--endless", limit=200000)
        self.assertGreaterEqual(len(raw), 200000)
        self.assertNotIn(b"\r\n0\r\n\r\n", raw)
        self.assertEqual(len(hub.wait_records("endless")), 1)

    def test_silent_hub_holds_the_connection(self):
        hub = SimProcess("admin_hub.py", "--token", TOKEN, "--silent")
        self.addCleanup(hub.stop)
        with socket.create_connection(("127.0.0.1", hub.port), timeout=5) as sock:
            sock.sendall(request_bytes(HOT))
            self.assertEqual(len(hub.wait_records("request")), 1)
            sock.settimeout(0.2)
            with self.assertRaises(socket.timeout):
                sock.recv(10)

    def test_never_accepting_port(self):
        hub = SimProcess("admin_hub.py", "--never-accept")
        self.addCleanup(hub.stop)
        self.assertEqual(len(hub.ports), 2)
        with socket.socket() as sock:
            sock.settimeout(0.3)
            with self.assertRaises(socket.timeout):
                sock.connect(("127.0.0.1", hub.ports[1]))


class BodyCodingTest(unittest.TestCase):
    def test_body_round_trip(self):
        answer = [1, 10001, "中文 %20 \"quoted\" [x] \\ \u0001"]
        body = encode_body(answer)
        self.assertTrue(body.startswith(b"[1,10001,") and body.endswith(b"]"))
        self.assertEqual(decode_body(body), answer)


if __name__ == "__main__":
    unittest.main()
