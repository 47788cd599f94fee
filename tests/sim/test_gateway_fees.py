"""Self-tests of the trade gateway's fee queries and scripted notifications."""

import json
import os
import socket
import tempfile
import time
import unittest

import frames
from launch import SimProcess
from test_servers import KEY, connect, read_frames

SESSION = [7001, 3, "sk-fees"]


def request(code, ident, body):
    return json.dumps([code, ident, SESSION, body], ensure_ascii=False).encode("gbk")


class FeeQueryTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="sim-fees-")
        self.addCleanup(self.folder.cleanup)

    def gateway(self, *args):
        return SimProcess("trade_gateway.py", "--rc4-key", KEY, "--investor-id", SESSION[0],
                          "--session-id", SESSION[1], "--session-key", SESSION[2], *args)

    def test_scripted_answers_by_code_and_user(self):
        answers = os.path.join(self.folder.name, "fees.json")
        with open(answers, "w", encoding="utf-8") as handle:
            json.dump({"2020": {"7": [10000, [["CU", "entry_bull", 0.5, 3]]]},
                       "2201": {"*": [10001, "无汇率"]}}, handle, ensure_ascii=False)
        codec = frames.Codec(KEY)
        sent = [request(9, "1", {}), request(2020, "2", [7]), request(2020, "3", [8]),
                request(2201, "4", [9]), request(2029, "5", ["7"])]
        with self.gateway("--fee-answers", answers) as gw:
            with connect(gw.port) as sock:
                sock.sendall(b"".join(codec.frame(t, 101, 2) for t in sent))
                got = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, 5, codec)]
            records = gw.records("frame")
        self.assertEqual([g[2] for g in got], [
            [10000], [10000, [["CU", "entry_bull", 0.5, 3]]], [10000, []], [10001, "无汇率"],
            [10001, "请求格式错误"]])
        self.assertEqual(records[4]["errors"], ["body is not [user id]"])

    def test_fee_queries_need_the_gateway_authentication(self):
        codec = frames.Codec(KEY)
        with self.gateway() as gw:
            with connect(gw.port) as sock:
                sock.sendall(codec.frame(request(2171, "1", [7]), 101, 2))
                ((_, _, payload),) = read_frames(sock, 1, codec)
        self.assertEqual(json.loads(payload.decode("gbk"))[2], [10001, "交易网关尚未认证"])

    def test_appended_lines_are_pushed_to_authenticated_connections(self):
        pushes = os.path.join(self.folder.name, "pushes.jsonl")
        with open(pushes, "w", encoding="utf-8") as handle:
            handle.write('[1011, "before anyone listened"]\n')
        codec = frames.Codec(KEY)
        with self.gateway("--push-file", pushes) as gw:
            with connect(gw.port) as listener, connect(gw.port) as bystander:
                listener.sendall(codec.frame(request(9, "1", {}), 101, 2))
                read_frames(listener, 1, codec)
                with open(pushes, "a", encoding="utf-8") as handle:
                    handle.write('[2011, 5, 7, "CNY", 100]\nnot json\n[1011, "维护通知"]\n')
                got = read_frames(listener, 2, codec)
                bystander.settimeout(0.2)
                with self.assertRaises(socket.timeout):
                    bystander.recv(1)
            time.sleep(0.05)
            records = gw.records("push")
            errors = gw.records("error")
        self.assertEqual([(t, f) for t, f, _ in got], [(101, 2), (101, 2)])
        self.assertEqual([json.loads(p.decode("gbk")) for _, _, p in got],
                         [[10002, [2011, 5, 7, "CNY", 100]], [10002, [1011, "维护通知"]]])
        self.assertEqual(len(records), 2)
        self.assertEqual(len(errors), 1)


if __name__ == "__main__":
    unittest.main()
