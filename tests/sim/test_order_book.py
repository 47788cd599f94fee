"""Self-tests of the simulated gateway's order book: the book alone, then one exchange through the
gateway."""

import argparse
import json
import unittest

import frames
import order_book
from launch import SimProcess
from test_servers import KEY, connect, read_frames

INVESTOR = 880001


def books(*argv):
    parser = argparse.ArgumentParser()
    order_book.add_arguments(parser)
    return order_book.OrderBooks(parser.parse_args(list(argv)))


def order(offset_flag=1, instrument="rb2410", direction=1, volume=3, price=3500, **extra):
    body = {"offset_flag": offset_flag, "initiator": INVESTOR, "instrument_id": instrument,
            "direction": direction, "hedge_flag": 1, "pos_type": 2, "vol_total_original": volume,
            "request_id": "9001", "order_type": 0, "price": price}
    body.update(extra)
    return body


def run(book, code, body):
    entry = {}
    result, pushes = book.handle(code, body, entry)
    return result, pushes, entry


def statuses(pushes):
    return [(code, members["order_status"]) for code, members in pushes]


class OrderBookTest(unittest.TestCase):
    def test_an_order_filled_at_once_in_pieces_reports_and_trades_with_64_bit_values(self):
        book = books("--fill-pieces", "2")
        result, pushes, _ = run(book, 2001, order(price=1 << 40))
        self.assertEqual(result, [10000])
        self.assertEqual(statuses(pushes), [(3003, 1), (3000, 4), (3003, 4), (3000, 5), (3003, 5)])
        report = pushes[0][1]
        self.assertGreater(report["id"], 1 << 32)
        self.assertEqual(report["request_id"], "9001")
        trades = [m for c, m in pushes if c == 3000]
        self.assertEqual([t["vol_traded"] for t in trades], [2, 1])
        self.assertEqual({t["order_id"] for t in trades}, {report["id"]})
        self.assertEqual(trades[0]["price"], 1 << 40)
        self.assertEqual(len({t["contract_no"] for t in trades}), 2)
        lots = book.snapshot(INVESTOR)["lots"]
        self.assertEqual(sum(l["volume"] for l in lots), 3)

    def test_fill_switches(self):
        cases = [
            (["--fill", "never"], [(3003, 1), (3003, 2)], 0),
            (["--fill", "partial", "--fill-lots", "2"], [(3003, 1), (3003, 2), (3000, 4), (3003, 4)], 2),
            (["--fill", "cancel"], [(3003, 1), (3003, 2), (3003, 6)], 0),
        ]
        for argv, expected, held in cases:
            with self.subTest(argv=argv):
                book = books(*argv)
                _, pushes, _ = run(book, 2001, order())
                self.assertEqual(statuses(pushes), expected)
                self.assertEqual(sum(l["volume"] for l in book.snapshot(INVESTOR)["lots"]), held)

    def test_an_order_of_an_earlier_run_rests_in_the_book_and_can_be_cancelled(self):
        book = books("--resting-order", "880001:4611686018427387905:m2409:0:5:3000:2",
                     "--resting-order", "880001:R2:rb2410:1:1:3500")
        orders = {o["request_id"]: o for o in book.snapshot(INVESTOR)["orders"]}
        self.assertEqual(set(orders), {"4611686018427387905", "R2"})
        resting = orders["4611686018427387905"]
        self.assertEqual((resting["instrument_id"], resting["volume"], resting["status"], resting["traded"]),
                         ("m2409", 5, 4, 2))
        self.assertEqual(orders["R2"]["status"], 2)
        result, pushes, _ = run(book, 2044, [INVESTOR, "m2409", str(resting["id"])])
        self.assertEqual(result, [10000])
        self.assertEqual(statuses(pushes), [(3003, 6)])
        self.assertEqual(pushes[0][1]["request_id"], "4611686018427387905")

    def test_a_cancel_names_the_order_by_its_request_id_or_the_gateways_id(self):
        book = books("--resting-order", "880001:4611686018427387905:m2409:0:5:3000",
                     "--resting-order", "880001:R2:rb2410:1:1:3500")
        cases = [
            ("R2", [10000], "R2"),
            ("4611686018427387905", [10000], "4611686018427387905"),
            ("R2", [10001, "委托已完成, 无法撤单"], None),
            ("nope", [10001, "委托不存在"], None),
            ("", [10001, "委托不存在"], None),
        ]
        for named, expected, cancelled in cases:
            with self.subTest(named=named):
                result, pushes, _ = run(book, 2044, [INVESTOR, "", named])
                self.assertEqual(result, expected)
                if cancelled is None:
                    self.assertEqual(pushes, [])
                else:
                    self.assertEqual(statuses(pushes), [(3003, 6)])
                    self.assertEqual(pushes[0][1]["request_id"], cancelled)

    def test_domestic_close_takes_named_lots_of_today_or_yesterday(self):
        book = books("--fill", "never", "--position", "%d:rb2410:1:yesterday:4:3400" % INVESTOR)
        run(book, 2001, dict(order(), request_id="1"))
        book.args.fill = "now"
        run(book, 2001, dict(order(), request_id="2"))
        today = [l for l in book.snapshot(INVESTOR)["lots"] if not l["yesterday"]]
        # Closing today's lots does not touch yesterday's.
        _, pushes, _ = run(book, 2001, order(offset_flag=2, volume=2, request_id="3"))
        self.assertEqual(pushes[0][1]["entry_contracts"], [[today[0]["contract_no"], 2]])
        trade = [m for c, m in pushes if c == 3000][0]
        self.assertEqual(trade["entry_contracts"], [[today[0]["contract_no"], 2]])
        self.assertGreater(trade["margin"], 0)
        # Yesterday's lots: more than held is refused, a close in time frees what it froze.
        result, pushes, _ = run(book, 2001, order(offset_flag=2, pos_type=1, volume=5))
        self.assertEqual(result, [10001, "可平仓位不足"])
        self.assertEqual(pushes, [])
        book.args.fill = "never"
        _, pushes, _ = run(book, 2001, order(offset_flag=2, pos_type=1, volume=3, request_id="4"))
        frozen = pushes[0][1]["entry_contracts"]
        self.assertEqual(sum(v for _, v in frozen), 3)
        result, pushes, _ = run(book, 2044, [INVESTOR, "rb2410", str(pushes[0][1]["id"])])
        self.assertEqual(result, [10000])
        self.assertEqual(statuses(pushes), [(3003, 6)])
        self.assertEqual(pushes[0][1]["entry_contracts"], frozen)
        self.assertTrue(all(l["frozen"] == 0 for l in book.snapshot(INVESTOR)["lots"]))

    def test_other_exchanges_net_a_buy_against_the_short_side(self):
        book = books()
        run(book, 2001, order(instrument="cl2412", direction=0, volume=3, request_id="1"))
        _, pushes, _ = run(book, 2001, order(instrument="cl2412", direction=1, volume=5, request_id="2"))
        trade = [m for c, m in pushes if c == 3000][0]
        self.assertEqual(trade["vol_traded"], 5)
        self.assertEqual(sum(v for _, v in trade["entry_contracts"]), 3)
        self.assertEqual(trade["currency"], "USD")
        lots = book.snapshot(INVESTOR)["lots"]
        self.assertEqual([(l["direction"], l["volume"]) for l in lots], [(1, 2)])

    def test_account_actions(self):
        book = books("--position", "%d:rb2410:1:today:2:3400" % INVESTOR)
        action = [7, [INVESTOR, "rb2410", 1, None, None, 1, "9100", 2]]
        result, pushes, _ = run(book, 3001, action)
        self.assertEqual(result, [10000])
        self.assertEqual((pushes[0][1]["offset_flag"], pushes[0][1]["order_status"]), (7, 8))
        self.assertEqual((pushes[-1][1]["request_id"], pushes[-1][1]["order_status"]), ("9100", 9))
        self.assertEqual([(l["direction"], l["volume"]) for l in book.snapshot(INVESTOR)["lots"]], [(0, 2)])
        # Nothing to reverse on the long side any more: the action fails.
        _, pushes, _ = run(book, 3001, action)
        self.assertEqual(pushes[-1][1]["order_status"], 7)
        # Clear: every lot closed.
        _, pushes, _ = run(book, 3001, [4, [INVESTOR, None, None, None, None, None, "9101", None]])
        self.assertEqual(pushes[-1][1]["order_status"], 9)
        self.assertEqual(book.snapshot(INVESTOR)["lots"], [])

    def test_cancel_pending_orders_pushes_first_and_lists_failures(self):
        book = books("--fill", "never")
        _, pushes, _ = run(book, 2001, dict(order(), request_id="4242"))
        live = pushes[0][1]["id"]
        result, pushes, _ = run(book, 2219, [live, 77])
        self.assertEqual(result, [[10000, [[4242, INVESTOR]]], [10001, [[77, 0, "委托不存在"]]]])
        self.assertEqual(statuses(pushes), [(3003, 6)])
        result, _, _ = run(book, 2044, [INVESTOR, "rb2410", str(live)])
        self.assertEqual(result, [10001, "委托已完成, 无法撤单"])

    def test_legs_and_conditional_orders(self):
        book = books()
        legs = {"initiator": INVESTOR, "instrument_id": "rb2410", "direction": 1, "hedge_flag": 1,
                "pos_type": 2, "cond_type": 7, "stop_type": 1, "up_level": 40, "up_price": "last_price"}
        _, pushes, _ = run(book, 2203, legs)
        self.assertEqual((pushes[0][1]["cond_type"], pushes[0][1]["order_status"], pushes[0][1]["up_level"]),
                         (7, 2, 40))
        _, pushes, _ = run(book, 2203, dict(legs, up_level=False))
        self.assertEqual(pushes[0][1]["order_status"], 6)
        _, pushes, _ = run(book, 2001, order(cond_order_type=1, scheduled_time=34200))
        self.assertEqual((pushes[0][1]["cond_order_type"], pushes[0][1]["order_status"]), (1, 2))
        condition = pushes[0][1]["id"]
        result, pushes, _ = run(book, 2203, order(cond_order_type=2, cond_order_stop="L", cond_order_price=3450,
                                                  id=condition, request_id="9005"))
        self.assertEqual(result, [10000])
        self.assertEqual((pushes[0][1]["cond_order_price"], pushes[0][1]["request_id"]), (3450, "9001"))
        self.assertEqual(run(book, 2203, order(cond_order_type=1, id=5))[0], [10001, "条件单不存在"])
        # A cancel names a conditional order by its request id: it goes, its return says cancelled.
        self.assertEqual(run(book, 2044, [INVESTOR, "rb2410", "9002"])[0], [10001, "委托不存在"])
        result, pushes, _ = run(book, 2044, [INVESTOR, "rb2410", "9001"])
        self.assertEqual(result, [10000])
        self.assertEqual((pushes[0][0], pushes[0][1]["id"], pushes[0][1]["request_id"],
                          pushes[0][1]["order_status"], pushes[0][1]["cond_order_price"]),
                         (3003, condition, "9001", 6, 3450))
        self.assertEqual(run(book, 2044, [INVESTOR, "rb2410", "9001"])[0], [10001, "委托不存在"])
        self.assertEqual(run(book, 2203, order(cond_order_type=1, id=condition))[0], [10001, "条件单不存在"])

    def test_refusals(self):
        book = books("--refuse", "2001=资金不足")
        self.assertEqual(run(book, 2001, order())[:2], ([10001, "资金不足"], []))
        for code, body in [(2001, order(direction=2)), (2001, {"offset_flag": 1}), (3001, [4]),
                           (2044, [INVESTOR, "rb2410", "x"]), (2219, ["1"]), (2001, None)]:
            with self.subTest(code=code, body=body):
                result, pushes, _ = run(books(), code, body)
                self.assertEqual(result[0], 10001)
                self.assertEqual(pushes, [])


class GatewayOrderTest(unittest.TestCase):
    def test_an_order_is_answered_then_its_returns_are_pushed(self):
        codec = frames.Codec(KEY)
        header = [INVESTOR, 31, "sk-order"]
        with SimProcess("trade_gateway.py", "--rc4-key", KEY, "--investor-id", INVESTOR,
                        "--session-key", "sk-order") as gateway, connect(gateway.port) as sock:
            for code, body in [(9, {}), (2001, order())]:
                payload = json.dumps([code, "77", header, body]).encode("gbk")
                sock.sendall(codec.frame(payload, 101, frames.FRAME_RC4))
            got = read_frames(sock, 5, codec)
        messages = [json.loads(plain.decode("gbk")) for _, _, plain in got]
        self.assertEqual(messages[0], [9, "77", [10000]])
        self.assertEqual(messages[1], [2001, "77", [10000]])
        self.assertEqual([(m[0], m[1]["order_status"]) for m in messages[2:]],
                         [(3003, 1), (3000, 5), (3003, 5)])


if __name__ == "__main__":
    unittest.main()
