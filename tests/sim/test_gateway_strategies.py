"""Self-tests of the trade gateway's strategies, alerts and peaks."""

import json
import os
import socket
import tempfile
import unittest

import frames
from launch import SimProcess
from test_servers import KEY, connect, read_frames

SESSION = [7002, 4, "sk-strategies"]


def request(code, ident, body):
    return json.dumps([code, ident, SESSION, body], ensure_ascii=False).encode("gbk")


def descriptor(uid, usr_def=1, sname="stop_loss"):
    return {"uid": uid, "usr_def": usr_def, "enable": 1, "visible": 1, "editable": 1,
            "sname": sname, "sid": [2, "rb2410", 1, 1, 2]}


RULES = [{"enable": 1, "comp_a": 3500, "comp_b": "last_price", "action": 8}]


class StrategyTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="sim-strategies-")
        self.addCleanup(self.folder.cleanup)
        self.codec = frames.Codec(KEY)

    def gateway(self, *args):
        return SimProcess("trade_gateway.py", "--rc4-key", KEY, "--investor-id", SESSION[0],
                          "--session-id", SESSION[1], "--session-key", SESSION[2], *args)

    def exchange(self, sock, requests):
        """The R of each request, sent in one write after the gateway authentication."""
        sent = [request(9, "0", {})] + [request(code, str(i + 1), body)
                                        for i, (code, body) in enumerate(requests)]
        sock.sendall(b"".join(self.codec.frame(t, 101, 2) for t in sent))
        got = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, len(sent), self.codec)]
        self.assertEqual(got[0][2], [10000])
        return [g[2] for g in got[1:]]

    def test_strategies_are_kept_as_received(self):
        mine = descriptor(7)
        other = descriptor(8, sname="time")
        changed = dict(mine, enable=0)
        with self.gateway() as gw:
            with connect(gw.port) as sock:
                got = self.exchange(sock, [
                    (4002, [mine, RULES]), (4002, [other, []]), (4001, [7]),
                    (4003, [1, changed, RULES[:0]]), (4003, [9, changed, []]), (4001, [7]),
                    (4004, [1]), (4004, [1]), (4001, [7]), (4001, ["7"]), (4002, [mine])])
            records = [r for r in gw.records("frame") if "strategy" in r or "errors" in r]
        self.assertEqual(got, [
            [10000, 1], [10000, 2], [10000, [[1, mine, RULES]]],
            [10000], [10001, "策略不存在"], [10000, [[1, changed, []]]],
            [10000], [10001, "策略不存在"], [10000, []],
            [10001, "请求格式错误"], [10001, "请求格式错误"]])
        self.assertEqual([r.get("strategy") for r in records][:3], ["created 1", "created 2", "listed 1"])

    def test_seeded_strategies_special_query_and_peaks(self):
        seed = os.path.join(self.folder.name, "seed.json")
        system = descriptor(7, usr_def=0, sname="trace_stop_win")
        with open(seed, "w", encoding="utf-8") as handle:
            json.dump({"strategies": [[40, system, []], [12, descriptor(7), RULES]],
                       "peaks": [[7, "rb2410", 1, 1, 2, None, 3550, 1717390000],
                                 [7, "rb2410", 1, 1, 2, "L1", 3560, 1717390001],
                                 [7, "rb2410", 0, 1, 2, 123, 3400, 1717390002]],
                       "alerts": [{"strategy_id": 12, "uid": 7, "delta": 5, "bubble_text": "注意",
                                   "sound_file": ""}]}, handle, ensure_ascii=False)
        with self.gateway("--strategy-seed", seed) as gw:
            with connect(gw.port) as sock:
                got = self.exchange(sock, [
                    (4014, [7]), (4014, [8]), (4002, [descriptor(7), []]),
                    (4007, [7, "rb2410", 1, 1, 2]), (4007, [7, "rb2410", 1, 1, 2, "L1"]),
                    (4007, [7, "rb2410", 0, 1, 2, 123]), (4007, [7, "rb2410", 0, 1, 2, "x"]),
                    (4013, [12]), (4011, [12]), (4011, [12]), (4013, [12]),
                    (4010, [{"strategy_id": 41, "uid": 7, "delta": 9000000000, "bubble_text": "b",
                             "sound_file": "a.wav"}]), (4013, [41])])
        self.assertEqual(got, [
            [10000, [40, system, []]], [10001, "无特殊策略"], [10000, 41],
            [10000, [3550, 1717390000]], [10000, [3560, 1717390001]], [10000, [3400, 1717390002]],
            [10001, "无峰值信息"],
            [10000, {"strategy_id": 12, "uid": 7, "delta": 5, "bubble_text": "注意", "sound_file": ""}],
            [10000, 12], [10001, "预警不存在"], [10001, "预警不存在"], [10000],
            [10000, {"strategy_id": 41, "uid": 7, "delta": 9000000000, "bubble_text": "b",
                     "sound_file": "a.wav"}]])

    def test_scripted_refusals_and_holds(self):
        create = [descriptor(7), []]
        sent = [request(9, "0", {}), request(4002, "1", create), request(4002, "2", create),
                request(4002, "3", create), request(4004, "4", [1]), request(4004, "5", [1])]
        with self.gateway("--strategy-script", "4002=refuse,hold", "--strategy-script", "4004=refuse",
                          "--strategy-refuse-text", "风控拒绝") as gw:
            with connect(gw.port) as sock:
                sock.sendall(b"".join(self.codec.frame(t, 101, 2) for t in sent))
                got = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, 5, self.codec)]
                sock.settimeout(0.2)
                with self.assertRaises(socket.timeout):
                    sock.recv(1)  # the held create is never answered
            verdicts = [r.get("strategy") for r in gw.records("frame") if "strategy" in r]
        # The refused and the held create changed nothing: the third one is strategy 1.
        self.assertEqual([(g[1], g[2]) for g in got[1:]], [
            ("1", [10001, "风控拒绝"]), ("3", [10000, 1]), ("4", [10001, "风控拒绝"]), ("5", [10000])])
        self.assertEqual(verdicts, ["refused", "held", "created 1", "refused", "deleted 1"])

    def test_strategy_commands_need_the_gateway_authentication(self):
        with self.gateway() as gw:
            with connect(gw.port) as sock:
                sock.sendall(self.codec.frame(request(4001, "1", [7]), 101, 2))
                ((_, _, payload),) = read_frames(sock, 1, self.codec)
        self.assertEqual(json.loads(payload.decode("gbk"))[2], [10001, "交易网关尚未认证"])


if __name__ == "__main__":
    unittest.main()
