"""Self-tests of the statements, broadcasts and fee templates of the gateway and the query server."""

import json
import os
import tempfile
import unittest

import market_reference
from launch import SimProcess
from test_accounts import KEY, Client

HEADER = [880001, 7, "sk-settle"]
ROW = ["CU", 0, [[0.5] * 12] * 6]


class GatewayClient(Client):
    def answers(self, count, *request):
        """Sends one request and reads count answer frames."""
        self.next_id += 1
        guid = str(self.next_id)
        text = json.dumps([request[0], guid] + list(request[1:]), ensure_ascii=False)
        self.sock.sendall(self.codec.frame(text.encode("gbk") + b"\x00", self.msg_type, 2))
        got = []
        while len(got) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("closed after %d answers" % len(got))
            got += self.reader.feed(chunk)
        return [json.loads(self.codec.decode(f.wire, f.flags).decode("gbk"))[2] for f in got]


class GatewaySettlementTest(unittest.TestCase):
    def setUp(self):
        self.gateway = SimProcess("trade_gateway.py", "--rc4-key", KEY, "--investor-id", HEADER[0],
                                  "--session-key", HEADER[2], "--apply-refuse", "7=额度不足")
        self.client = Client(self.gateway.port, 101)
        self.assertEqual(self.client.ask(9, HEADER, {}), [10000])

    def tearDown(self):
        self.client.close()
        self.gateway.stop()

    def ask(self, code, body):
        return self.client.ask(code, HEADER, body)

    def test_a_statement_waits_until_it_is_confirmed(self):
        status, (item, trades, positions) = self.ask(2069, [5])
        self.assertEqual((status, item["uid"], len(trades), len(positions)), (10000, 5, 4, 2))
        self.assertEqual(item["trading_day"], 1709568000)  # 2024-03-05 00:00 at UTC+8
        self.assertEqual([t["instrument_id"] for t in trades], ["rb2410", "rb2410", "cl2405", "cl2405"])
        self.assertGreater(item["settled_init_cap"], 2 ** 31)  # beyond 32 bits
        # The totals add up: lines in dollars count at the gateway's rate.
        rate = {"rb": 1, "CL": 7.25}
        def total(lines, key):
            return round(sum(line[key] * rate[line["product_code"]] for line in lines))
        self.assertEqual(item["win_by_exit"], total(trades, "win_by_exit"))
        self.assertEqual(item["win_by_position"], total(positions, "win_by_position"))
        self.assertEqual(item["settled_commission"], total(trades, "commission"))
        self.assertEqual(item["settled_margin"], total(positions, "margin"))
        self.assertEqual(item["settled_init_cap"],
                         item["opening_capital"] + item["in_out_cap"] + item["win_by_exit"] + item["win_by_position"]
                         - item["settled_commission"])
        self.assertEqual(item["settled_expendable_cap"], item["settled_init_cap"] - item["settled_margin"])
        # Every instrument is one of the reference data's, whose decimals the client uses.
        known = {i["code"]: i for i in market_reference.INSTRUMENTS}
        for line in trades + positions:
            self.assertIn(line["instrument_id"], known)
        # The gateway's own rate of the dollar, which the totals use.
        self.assertEqual(self.ask(2201, [5]), [10000, [{"base_currency": "CNY", "details": [["USD", 7.25]]}]])
        self.assertEqual(self.ask(2070, [5, item["type"], item["trading_day"]]), [10000])
        self.assertEqual(self.ask(2069, [5]), [10000, []])
        self.assertEqual(self.ask(2069, [880001])[1][0]["uid"], 880001)  # others still wait
        self.assertEqual(self.ask(2069, ["5"]), [10001, "请求格式错误"])

    def test_broadcasts(self):
        status, channels = self.ask(66003, [1])
        self.assertEqual((status, [c["channel"] for c in channels]), (10000, [1001, 1002]))

    def test_commission_templates_from_create_to_apply(self):
        self.assertEqual(self.ask(2016, []), [10000, []])
        status, new_id = self.ask(2015, ["标准", "说明", [ROW]])
        self.assertEqual(status, 10000)
        status, listed = self.ask(2016, [])
        self.assertEqual(listed[0]["details"][0], ["CU", "entry_bull", 0, [0.5] * 12])
        self.assertEqual(len(listed[0]["details"]), 6)
        self.assertIs(listed[0]["auto_merge"], False)
        self.assertEqual(self.ask(2017, [new_id, "新说明", 1, []]), [10000])
        self.assertEqual(self.ask(2016, [])[1][0]["desc"], "新说明")
        self.assertEqual(self.ask(2019, [new_id, [3], [5, 6, 7]]),
                         [[10000, [5, 6]], [10001, [[7, "额度不足"]]]])
        self.assertEqual(self.ask(2169, []), [10000, [5, 6]])
        self.assertEqual(self.ask(2019, [999, [], [5]]), [10001, "模板不存在"])
        self.assertEqual(self.ask(2018, [new_id]), [10000])
        self.assertEqual(self.ask(2016, []), [10000, []])
        self.assertEqual(self.ask(2017, [new_id, "", 0, []]), [10001, "模板不存在"])
        self.assertEqual(self.ask(2015, ["x", "y", [["CU", [[1]]]]])[0], 10001)

    def test_margin_templates_list_one_row_per_side(self):
        item = [[0.1] * 12, [None] * 12]
        row = ["RB", item] + [[[0] * 12, [0] * 12]] * 7
        status, new_id = self.ask(2022, ["保证金", "", [row]])
        self.assertEqual(status, 10000)
        listed = self.ask(2027, [])[1][0]
        self.assertEqual(listed["auto_merge"], 0)
        self.assertEqual([r[:3] for r in listed["details"]], [["RB", 1, [0.1] * 12], ["RB", 0, [None] * 12]])
        self.assertEqual(self.ask(2024, [new_id, [], [7]]), [[10000, []], [10001, [[7, "额度不足"]]]])
        self.assertEqual(self.ask(2026, [new_id]), [10000])
        self.assertEqual(self.ask(2027, []), [10000, []])


class QueryServerTest(unittest.TestCase):
    def test_statements_come_in_parts_for_an_issued_session(self):
        with tempfile.TemporaryDirectory() as folder:
            sessions = os.path.join(folder, "sessions.jsonl")
            with open(sessions, "w", encoding="utf-8") as handle:
                handle.write(json.dumps({"investor_id": HEADER[0], "session_id": HEADER[1],
                                         "session_key": HEADER[2]}) + "\n")
            with SimProcess("query_server.py", "--rc4-key", KEY, "--session-file", sessions) as server:
                client = GatewayClient(server.port, 105)
                body = {"trading_day": ["2024-06-01", "2024-06-04"], "currency": "USD"}
                parts = client.answers(2, 9506, HEADER, body)
                self.assertEqual([p[0] for p in parts], [10003, 10000])
                self.assertEqual([p[1]["trading_day"] for p in parts], [1717344000, 1717430400])
                self.assertEqual(parts[0][1]["uid"], HEADER[0])
                body["trading_day"] = ["2024-07-01", "2024-07-31"]
                self.assertEqual(client.answers(1, 9506, HEADER, body)[0][0], 10001)
                self.assertEqual(client.answers(1, 9506, [1, 1, "x"], body)[0], [10001, "会话无效"])
                client.close()


if __name__ == "__main__":
    unittest.main()
