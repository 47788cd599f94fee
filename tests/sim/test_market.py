"""Self-tests of the market log-in server and the reference answers of the default route."""

import json
import os
import tempfile
import unittest

import frames
import market_reference
from launch import SimProcess
from test_servers import connect, read_frames

TOKEN = "dummy-token-for-tests-0000000000000000"


def exchange(port, request, msg_type=105, before=()):
    """The answer to request, sent on one connection after the requests of before (answers
    skipped)."""
    codec = frames.Codec(None)
    with connect(port) as sock:
        for earlier in list(before) + [request]:
            payload = json.dumps(earlier, ensure_ascii=False).encode("gbk") + b"\x00"
            sock.sendall(codec.frame(payload, msg_type, 0))
            (got_type, _, plain), = read_frames(sock, 1, codec)
            assert got_type == msg_type
    return json.loads(plain.rstrip(b"\x00").decode("gbk"))


def login(token=TOKEN, line="ctc"):
    return [5014, "42", ["", "00-11", "DISK", "10.0.0.2", "1.2.3.4"], ["TRVK", token, line]]


class MarketAuthTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.token_file = os.path.join(cls.dir.name, "token")
        with open(cls.token_file, "w", encoding="utf-8") as handle:
            handle.write(TOKEN)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def start(self, *args):
        return SimProcess("market_auth.py", "--token-file", self.token_file, *args)

    def test_passed_log_in_lists_the_servers(self):
        cases = [
            (["--market-server", "127.0.0.1:7101"], "127.0.0.1:7101", ""),
            (["--market-server", "127.0.0.1:7101", "--market-server", "127.0.0.2:7102",
              "--market-down-server", "127.0.0.3:7103"], ["127.0.0.1:7101", "127.0.0.2:7102"], "127.0.0.3:7103"),
        ]
        for args, market, download in cases:
            with self.subTest(args=args), self.start(*args) as sim:
                self.assertEqual(exchange(sim.port, login()), [5014, "42", [10000, [market, download]]])
                entry = sim.wait_records("frame")[0]
                self.assertEqual(entry["errors"], [])
                self.assertNotIn(TOKEN, json.dumps(entry))

    def test_refusals(self):
        cases = [
            ([], login(token="wrong"), [10001, "客户端令牌无效"]),
            ([], login(line="xyz"), [10001, "请求格式错误"]),
            ([], [5014, "42", [], []], [10001, "请求格式错误"]),
            (["--answer", "refuse"], login(), [10001, "账户无行情权限"]),
            (["--answer", "bad-status"], login(), [10099, "账户无行情权限"]),
        ]
        for args, request, result in cases:
            with self.subTest(request=request, args=args), self.start(*args) as sim:
                self.assertEqual(exchange(sim.port, request)[2], result)


class ReferenceAnswersTest(unittest.TestCase):
    def request(self, code):
        return [code, "7", [1000, 1, "key"], {}]

    def test_gateway_answers_the_reference_queries(self):
        # The gateway answers a session that passed its gateway authentication on that connection.
        with SimProcess("trade_gateway.py", "--reference-fail", "7033", "--investor-id", "1000",
                        "--session-id", "1", "--session-key", "key") as sim:
            authenticated = [self.request(9)]
            for code in (7311, 7008, 7032):
                self.assertEqual(exchange(sim.port, self.request(code), 101, authenticated),
                                 [code, "7", [10000, market_reference.DEFAULTS[code]]])
            self.assertEqual(exchange(sim.port, self.request(7033), 101, authenticated),
                             [7033, "7", [10001, "7033 查询失败"]])
            self.assertEqual(exchange(sim.port, self.request(7008), 101)[2],
                             [10001, "交易网关尚未认证"])

    def test_auth_server_answers_the_instrument_list_from_a_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "reference.json")
            with open(path, "w", encoding="utf-8") as handle:
                json.dump({"1005": [{"code": "x1"}]}, handle)
            with SimProcess("auth_server.py", "--token", TOKEN, "--reference", path) as sim:
                self.assertEqual(exchange(sim.port, self.request(1005), 103),
                                 [1005, "7", [10000, [{"code": "x1"}]]])

    def test_auth_server_lists_the_market_servers(self):
        cases = [
            (["--market-server", "127.0.0.1:7101", "--market-server", "127.0.0.2:7102"], self.request(1010),
             [10000, ["127.0.0.1:7101", "127.0.0.2:7102"]]),
            (["--market-server", "127.0.0.1:7101", "--market-node", "10.0.0.9:99", "--market-node", "junk"],
             self.request(1010), [10000, ["10.0.0.9:99", "junk"]]),
            ([], self.request(1010), [10000, []]),
            (["--market-nodes-refuse", "无行情节点"], self.request(1010), [10001, "无行情节点"]),
            ([], [1010, "7", [1000, 1, "key"]], [10001, "请求格式错误"]),
        ]
        for args, request, result in cases:
            with self.subTest(args=args), SimProcess("auth_server.py", "--token", TOKEN, *args) as sim:
                self.assertEqual(exchange(sim.port, request), [1010, "7", result])


if __name__ == "__main__":
    unittest.main()
