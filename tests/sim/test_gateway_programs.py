"""Self-test of the trade gateway's trading-program service and of push lines that name their code."""

import json
import os
import tempfile
import unittest

import frames
import gateway_programs
from launch import SimProcess
from test_servers import KEY, connect, read_frames

SESSION = [7001, 3, "sk-programs"]
MARKER = gateway_programs.MARKER


def program_text(author, name, code, run_interval=None):
    lines = [gateway_programs.BANNER, "--", gateway_programs.BANNER,
             'Trader.author     = "%s"' % author, 'Trader.name       = "%s"' % name,
             'Trader.desc       = ""', "" if run_interval is None else "Trader.runInterval= %d" % run_interval,
             "", "", MARKER]
    return "\n".join(lines) + "\n" + code


class ProgramServiceTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="sim-programs-")
        self.addCleanup(self.folder.cleanup)
        self.codec = frames.Codec(KEY)
        self.ident = 0

    def gateway(self, *args):
        return SimProcess("trade_gateway.py", "--rc4-key", KEY, "--investor-id", SESSION[0],
                          "--session-id", SESSION[1], "--session-key", SESSION[2], *args)

    def exchange(self, sock, code, body, answers=1):
        """Sends one command; the R of each of its answers."""
        self.ident += 1
        text = json.dumps([code, str(self.ident), SESSION, body], ensure_ascii=False).encode("gbk")
        sock.sendall(self.codec.frame(text, 101, 2))
        got = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, answers, self.codec)]
        for answer in got:
            self.assertEqual(answer[:2], [code, str(self.ident)])
        return [answer[2] for answer in got]

    def session(self, sock):
        self.assertEqual(self.exchange(sock, 9, {}), [[10000]])

    def test_programs_instances_and_their_queries(self):
        with self.gateway("--program-page-size", "2") as gw, connect(gw.port) as sock:
            self.session(sock)
            text = program_text('a\\"b', "均线", "main()\n", 30)
            (added,) = self.exchange(sock, 4501, ["ma.lua", text])
            self.assertEqual(added[0], 10000)
            self.assertEqual({k: added[1][k] for k in ("id", "author_id", "author", "name", "file", "runInterval",
                                                       "body")},
                             {"id": 1, "author_id": 7001, "author": 'a"b', "name": "均线", "file": "ma.lua",
                              "runInterval": 30, "body": text})
            self.assertNotIn("logLevel", added[1])
            for n in (2, 3):
                self.exchange(sock, 4501, ["p%d.lua" % n, "code%d" % n])
            pages = self.exchange(sock, 4506, ["all"], answers=2)
            self.assertEqual([p[0] for p in pages], [10003, 10000])
            self.assertEqual([item["id"] for p in pages for item in p[1]], [1, 2, 3])
            self.assertEqual(self.exchange(sock, 4506, [99]), [[10000, []]])
            (code,) = self.exchange(sock, 4517, [1])
            self.assertEqual(code, [10000, [{"Trader.author": 'a"b', "Trader.name": "均线", "Trader.desc": "",
                                             "Trader.invokedAt": "", "Trader.runInterval": 30}, text]])
            self.assertEqual(self.exchange(sock, 4503, [2, "q.lua", "new"])[0][1]["file"], "q.lua")
            self.assertEqual(self.exchange(sock, 4502, [3]), [[10000]])
            self.assertEqual(self.exchange(sock, 4502, [3]), [[10001, gateway_programs.NO_PROGRAM]])

            starts = [(4504, [1, 5]), (4508, [1, 0, {"init_cash": 5000000000}]),
                      (4518, [2, 0, {"init_cash": 1, "start_date": "2024-01-02", "end_date": "2024-02-01"}])]
            self.assertEqual([self.exchange(sock, c, b)[0] for c, b in starts],
                             [[10000, "inst-1"], [10000, "inst-2"], [10000, "inst-3"]])
            for code in (4509, 4510, 4505):
                self.assertEqual(self.exchange(sock, code, ["inst-1"]), [[10000]])
            self.assertEqual(self.exchange(sock, 4505, ["nope"]), [[10001, gateway_programs.NO_INSTANCE]])
            listed = self.exchange(sock, 4507, [{"uid": 7001}], answers=2)
            self.assertEqual([i["id"] for p in listed for i in p[1]], ["inst-1", "inst-2", "inst-3"])
            self.assertEqual(listed[1][1][0]["sandbox"], 1)
            self.assertEqual(self.exchange(sock, 4511, ["inst-1"]), [[10000, text]])
            trades = self.exchange(sock, 4512, {"ptrader_instance_id": "inst-1"}, answers=2)
            self.assertEqual([t["trade_no"] for p in trades for t in p[1]], ["T1", "T2", "T3"])
            self.assertEqual(self.exchange(sock, 4513, {"ptrader_instance_id": "inst-1"})[0][1]["profit_count"], 3)
            logs = self.exchange(sock, 4516, ["inst-2", ""], answers=3)
            self.assertEqual([p[0] for p in logs], [10003, 10003, 10000])
            self.assertEqual(len(self.exchange(sock, 4519, [1, 0])[0][1]), 2)
            self.assertEqual(self.exchange(sock, 4520, ["inst-9", 0]), [[10001, gateway_programs.NO_INSTANCE]])
            (temps,) = self.exchange(sock, 4514, {})
            self.assertEqual([t["file"] for t in temps[1]], ["ma_cross.lua", "breakout.lua"])
            (temp,) = self.exchange(sock, 4515, ["ma_cross.lua"])
            self.assertEqual(temp[1][0]["Trader.runInterval"], 60)

    def test_malformed_bodies_refusals_and_held_commands(self):
        data = os.path.join(self.folder.name, "data.json")
        with open(data, "w", encoding="utf-8") as handle:
            json.dump({"trades": {"*": []}}, handle)
        with self.gateway("--program-data", data, "--program-refuse", "4514=维护中", "--hold", "4519") as gw, \
                connect(gw.port) as sock:
            self.assertEqual(self.exchange(sock, 4506, ["all"]), [[10001, "交易网关尚未认证"]])
            self.session(sock)
            for code, body in ((4501, ["only file"]), (4506, "all"), (4508, [1, 0, {"cash": 1}]),
                               (4512, ["inst-1"]), (4502, ["1"])):
                self.assertEqual(self.exchange(sock, code, body), [[10001, gateway_programs.MALFORMED]], code)
            self.assertEqual(self.exchange(sock, 4514, {}), [[10001, "维护中"]])
            self.exchange(sock, 4501, ["a.lua", "x"])
            self.exchange(sock, 4504, [1, 0])
            self.assertEqual(self.exchange(sock, 4512, {"ptrader_instance_id": "inst-1"}), [[10004]])
            self.exchange(sock, 4519, [1, 0], answers=0)
            self.assertEqual(self.exchange(sock, 4513, {"ptrader_instance_id": "inst-1"})[0][0], 10000)
            frames_seen = gw.records("frame")
        held = [f for f in frames_seen if f.get("json", [None])[0] == 4519]
        self.assertEqual(held[0].get("held"), True)
        self.assertEqual(len([f for f in frames_seen if f.get("errors")]), 5)

    def test_push_lines_name_their_code(self):
        pushes = os.path.join(self.folder.name, "pushes.jsonl")
        open(pushes, "w").close()
        with self.gateway("--push-file", pushes) as gw, connect(gw.port) as sock:
            self.session(sock)
            with open(pushes, "a", encoding="utf-8") as handle:
                handle.write('{"push": 10004, "body": [60005, "t", 3]}\n'
                             '{"push": 10007, "body": [1]}\n'
                             '[1011, "plain"]\n')
            got = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, 2, self.codec)]
            self.assertEqual(got, [[10004, [60005, "t", 3]], [10002, [1011, "plain"]]])
            errors = gw.records("error")
        self.assertEqual(len(errors), 1)


if __name__ == "__main__":
    unittest.main()
