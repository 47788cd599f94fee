"""Self-tests of the account queries answered from the order book: a scenario's capital, positions,
lots, orders and fills by hand, the paging, and the gateway and the query server answering from
one book."""

import argparse
import collections
import contextlib
import json
import os
import tempfile
import unittest

import frames
import order_book
import order_queries
import sessions
from launch import SimProcess
from test_order_book import INVESTOR, order, run
from test_servers import KEY, connect, read_frames


def books(*argv):
    parser = argparse.ArgumentParser()
    order_book.add_arguments(parser)
    order_queries.add_arguments(parser)
    args = parser.parse_args(list(argv))
    return order_book.OrderBooks(args), args


def ask(book, args, code, body):
    return order_queries.answers(code, body, lambda i: order_queries.state(book, i), args)


def only(results):
    assert len(results) == 1 and results[0][0] == 10000, results
    return results[0][1]


class OrderQueriesTest(unittest.TestCase):
    def test_open_fill_close_cancel_by_hand(self):
        # Open 5 at 3500, 3 filled; close 2 of that lot at 3520; cancel the rest of the open order.
        book, args = books("--fill", "partial", "--fill-lots", "3")
        run(book, 2001, order(volume=5))
        lot = book.snapshot(INVESTOR)["lots"][0]["contract_no"]
        opening = book.snapshot(INVESTOR)["orders"][0]["id"]
        args.fill = "now"
        run(book, 2001, order(offset_flag=2, volume=2, price=3520, entry_trade_ref=lot, request_id="9002"))
        run(book, 2044, [INVESTOR, "rb2410", str(opening)])

        # margin 3500 x 10 x 3 x 0.1 = 1050000 cents, 2/3 of it released; commission 5 lots x 500;
        # profit (3520 - 3500) x 10 x 2 = 40000 cents.
        capital = only(ask(book, args, 2012, [INVESTOR]))[0]
        self.assertEqual({k: capital[k] for k in ("margin", "commission", "win_by_exit", "total_capital",
                                                  "expendable_fund", "current_init_capital")},
                         {"margin": 350000, "commission": 2500, "win_by_exit": 40000,
                          "total_capital": 100037500, "expendable_fund": 99687500,
                          "current_init_capital": 100000000})
        positions = only(ask(book, args, 2005, [INVESTOR]))
        self.assertEqual([(p["instrument_id"], p["direction"], p["type"], p["volume"], p["margin"], p["cost"])
                          for p in positions], [("rb2410", 1, 2, 1, 350000, 3500.0)])
        lots = only(ask(book, args, 2195, [INVESTOR]))
        self.assertEqual([(l["contract_no"], l["volume"], l["frozen_volume"], l["order_id"]) for l in lots],
                         [(lot, 1, 0, opening)])
        orders = only(ask(book, args, 2013, [{"uid": INVESTOR}, {}]))
        self.assertEqual([(o["request_id"], o["order_status"], o["vol_traded"]) for o in orders],
                         [("9001", 6, 3), ("9002", 5, 2)])
        fills = only(ask(book, args, 2041, [{"uid": INVESTOR}, {}]))
        self.assertEqual([(f["type"], f["volume"], f["price"], f["commission"], f["win_by_exit"],
                           f.get("entry_contracts")) for f in fills],
                         [(1, 3, 3500, 1500, 0, None), (2, 2, 3520, 1000, 40000, [[lot, 2]])])

    def test_a_foreign_buy_closes_short_lots_and_gains_when_the_price_fell(self):
        # cl: 1000 per point, two decimals; a fall of 0.01 on 1 lot is 10.00 USD.
        book, args = books()
        run(book, 2001, order(instrument="cl2412", direction=0, volume=1, price=7001))
        run(book, 2001, order(instrument="cl2412", direction=1, volume=1, price=7000, request_id="9002"))
        cny, usd = only(ask(book, args, 2012, [INVESTOR]))
        self.assertEqual((cny["currency"], cny["win_by_exit"], cny["commission"], cny["total_capital"]),
                         ("CNY", 0, 0, 100000000))
        self.assertEqual((usd["currency"], usd["win_by_exit"], usd["commission"], usd["margin"], usd["total_capital"]),
                         ("USD", 1000, 1000, 0, 0))

    def test_pages_and_malformed_bodies(self):
        book, args = books("--page-size", "2")
        for n in range(5):
            run(book, 2001, order(volume=1, request_id=str(n)))
        for code, body in [(2195, [INVESTOR]), (2013, [{"uid": INVESTOR}, {}]), (2041, [{"uid": INVESTOR}, {}])]:
            results = ask(book, args, code, body)
            self.assertEqual([(status, len(page)) for status, page in results],
                             [(10003, 2), (10003, 2), (10000, 1)], code)
        self.assertEqual(ask(book, args, 2195, [INVESTOR + 1]), [[10000, []]])
        for code, body in [(2012, None), (2005, ["x"]), (2013, [INVESTOR]), (2041, [{}]), (2104, {})]:
            self.assertEqual(ask(book, args, code, body), [[10001, "请求格式错误"]], code)
        book, args = books("--movement", "%d:7:-150000:1700000000:出金" % INVESTOR, "--movement", "1:8:5:0:x")
        self.assertEqual(ask(book, args, 2104, [INVESTOR, "", ""]),
                         [[10000, [{"aid": 7, "delta": -150000, "created_at": 1700000000, "comment": "出金"}]]])

    def test_history_ranges_and_refusal(self):
        book, args = books("--trading-day", "20240105", "--page-size", "3",
                           "--past-day", "%d:20240103:2:1" % INVESTOR, "--past-day", "%d:20240102:1:2" % INVESTOR,
                           "--past-day", "%d:20240103:9:9" % (INVESTOR + 1),
                           "--movement", "%d:1:100:1704153600:a" % INVESTOR,  # 2024-01-02 08:00 at UTC+8
                           "--movement", "%d:2:200:1704412800:b" % INVESTOR)  # 2024-01-05 08:00 at UTC+8
        run(book, 2001, order(volume=1, request_id="today"))

        def rows(code, days):
            query = {"uid": INVESTOR, "trading_day": list(days)} if days else {"uid": INVESTOR}
            return [row for _, page in ask(book, args, code, [query, {}]) for row in page]

        ids = {2013: "request_id", 2041: "contract_no"}
        cases = [  # (code, days, ids of the rows)
            (2013, (20240102, 20240105), ["H20240102-1", "H20240103-1", "H20240103-2", "today"]),
            (2013, (20240103, 20240104), ["H20240103-1", "H20240103-2"]),
            (2013, (20231201, 20231231), []),
            (2013, None, ["today"]),
            (2041, (20240101, 20240102), ["H20240102-1", "H20240102-2"]),
            (2041, (20240103, 20240109), ["H20240103-1", book.snapshot(INVESTOR)["lots"][0]["contract_no"]]),
        ]
        for code, days, expected in cases:
            self.assertEqual([r[ids[code]] for r in rows(code, days)], expected, (code, days))
        self.assertEqual([m["aid"] for m in only(ask(book, args, 2104, [INVESTOR, "2024-01-01", "2024-01-03"]))], [1])
        self.assertEqual([m["aid"] for m in only(ask(book, args, 2104, [INVESTOR, "2024-01-05", "2024-01-05"]))], [2])
        self.assertEqual(ask(book, args, 2013, [{"uid": INVESTOR, "trading_day": [1]}, {}]), [[10001, "请求格式错误"]])

        for switch, text in [(["--refuse-history"], "历史查询暂停服务"), (["--refuse-history", "维护中"], "维护中")]:
            book, args = books(*switch)
            ranged = {"uid": INVESTOR, "trading_day": [20240101, 20240102]}
            for code, body in [(2013, [ranged, {}]), (2041, [ranged, {}]), (2104, [INVESTOR, "", ""])]:
                self.assertEqual(ask(book, args, code, body), [[10001, text]], code)
            for code, body in [(2195, [INVESTOR]), (2013, [{"uid": INVESTOR}, {}]), (2041, [{"uid": INVESTOR}, {}])]:
                self.assertEqual(ask(book, args, code, body)[0][0], 10000, code)

    def test_capital_refused_after_each_investors_first(self):
        for switch, text in [(["--refuse-capital"], "资金查询暂停服务"), (["--refuse-capital", "风控中"], "风控中")]:
            book, args = books(*switch)
            asked = collections.Counter()
            results = [order_queries.answers(2012, [investor], lambda i: order_queries.state(book, i), args, asked)
                       for investor in (INVESTOR, INVESTOR + 1, INVESTOR, INVESTOR)]
            self.assertEqual([r[0][0] for r in results], [10000, 10000, 10001, 10001], switch)
            self.assertEqual(results[2], [[10001, text]])
            self.assertEqual(only(ask(book, args, 2005, [INVESTOR])), [])  # other queries still pass
        book, args = books()
        asked = collections.Counter()
        for _ in range(3):
            self.assertEqual(order_queries.answers(2012, [INVESTOR], lambda i: order_queries.state(book, i), args,
                                                   asked)[0][0], 10000)


def exchange(port, requests, count):
    codec = frames.Codec(KEY)
    with connect(port) as sock:
        for code, header, body in requests:
            sock.sendall(codec.frame(json.dumps([code, "5", header, body]).encode("gbk"), 105, frames.FRAME_RC4))
        return [json.loads(plain.decode("gbk")) for _, _, plain in read_frames(sock, count, codec)]


@contextlib.contextmanager
def gateway_and_queries(folder, header, *query_args):
    """A gateway and a query server on one book, for the session of header."""
    path = os.path.join(folder, "book.json")
    issued = os.path.join(folder, "sessions.jsonl")
    sessions.SessionBook(issued).issue(*header)
    with SimProcess("trade_gateway.py", "--rc4-key", KEY, "--session-file", issued, "--book-file", path) as gateway, \
            SimProcess("query_server.py", "--rc4-key", KEY, "--session-file", issued, "--book-file", path,
                       *query_args) as queries:
        yield gateway, queries


class QueryServerTest(unittest.TestCase):
    def test_the_query_server_answers_from_the_gateways_book(self):
        header = [INVESTOR, 31, "sk-query"]
        with tempfile.TemporaryDirectory() as folder:
            with gateway_and_queries(folder, header, "--page-size", "1") as (gateway, queries):
                got = exchange(gateway.port, [(9, header, {}), (2001, header, order(volume=2)),
                                              (2005, header, [INVESTOR])], 6)
                self.assertEqual([m[2] for m in got if m[0] == 2005][0][0], 10000)
                pages = exchange(queries.port, [(2041, header, [{"uid": INVESTOR}, {}]),
                                                (2195, header, [INVESTOR])], 2)
        self.assertEqual([(m[0], m[2][0], len(m[2][1])) for m in pages], [(2041, 10000, 1), (2195, 10000, 1)])
        self.assertEqual(pages[1][2][1][0]["volume"], 2)

    def test_a_gated_query_answers_the_book_of_its_arrival_once_the_gate_opens(self):
        header = [INVESTOR, 31, "sk-query"]
        with tempfile.TemporaryDirectory() as folder:
            gate = os.path.join(folder, "gate")
            with gateway_and_queries(folder, header, "--gate", "2195", "--gate-file", gate) as (gateway, queries):
                exchange(gateway.port, [(9, header, {}), (2001, header, order(volume=2))], 3)
                codec = frames.Codec(KEY)
                with connect(queries.port) as sock:
                    for code in (2195, 2041):
                        sock.sendall(codec.frame(json.dumps([code, "5", header, [INVESTOR] if code == 2195 else
                                                             [{"uid": INVESTOR}, {}]]).encode("gbk"),
                                                 105, frames.FRAME_RC4))
                    first = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, 1, codec)]
                    # The book changes while the gated query waits: its answer stays the older one.
                    exchange(gateway.port, [(9, header, {}), (2001, header, order(volume=3))], 3)
                    open(gate, "w").close()
                    second = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, 1, codec)]
        self.assertEqual(first[0][0], 2041)
        self.assertEqual(second[0][0], 2195)
        self.assertEqual([lot["volume"] for lot in second[0][2][1]], [2])

    def test_a_gated_query_is_recorded_before_its_answer(self):
        # A test counts the queries that reached the gate from the record: when its answer is
        # back, the record has it.
        header = [INVESTOR, 31, "sk-query"]
        with tempfile.TemporaryDirectory() as folder:
            gate = os.path.join(folder, "gate")
            open(gate, "w").close()
            with gateway_and_queries(folder, header, "--gate", "2195", "--gate-file", gate) as (_, queries):
                codec = frames.Codec(KEY)
                recorded = []
                with connect(queries.port) as sock:
                    for _ in range(20):
                        sock.sendall(codec.frame(json.dumps([2195, "5", header, [INVESTOR]]).encode("gbk"),
                                                 105, frames.FRAME_RC4))
                        read_frames(sock, 1, codec)
                        recorded.append(sum(1 for f in queries.records("frame") if f.get("gated")))
        self.assertEqual(recorded, list(range(1, 21)))

if __name__ == "__main__":
    unittest.main()
