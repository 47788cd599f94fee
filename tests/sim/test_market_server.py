"""Self-tests of the simulated market server: the subscribed-instrument query, the trading-day
push, the latency it is set to, and silence."""

import json
import time
import unittest

import frames
import market_reference
from launch import SimProcess
from test_servers import connect, read_frames

SESSION = [7, 1001, "key"]


def request(sock, codec, msg_type, value, answers=1):
    payload = json.dumps(value, ensure_ascii=False).encode("gbk") + b"\x00"
    sock.sendall(codec.frame(payload, msg_type, 0))
    return [(t, json.loads(p.rstrip(b"\x00").decode("gbk"))) for t, _, p in read_frames(sock, answers, codec)]


class MarketServerTest(unittest.TestCase):
    def test_subscribed_instruments_and_trade_date_push(self):
        codec = frames.Codec(None)
        with SimProcess("market_server.py", "--push-trade-date", "rb2410,ag2406@1709596800") as sim:
            with connect(sim.port) as sock:
                got = request(sock, codec, 511, ["12", SESSION, {}], answers=2)
            self.assertEqual(sim.wait_records("request")[0]["errors"], [])
        self.assertEqual(got[0], (10002, [10002, [7036, [["rb2410", "ag2406"], 1709596800]]]))
        self.assertEqual(got[1], (511, ["12", [10000, market_reference.INSTRUMENTS[:2]]]))

    def test_refusal_and_misshapen_request(self):
        codec = frames.Codec(None)
        with SimProcess("market_server.py", "--refuse", "511") as sim, connect(sim.port) as sock:
            self.assertEqual(request(sock, codec, 511, ["1", SESSION, {}])[0][1], ["1", [10001, "拒绝"]])
        with SimProcess("market_server.py") as sim, connect(sim.port) as sock:
            self.assertEqual(request(sock, codec, 511, ["1", SESSION])[0][1][1][0], 10001)
            self.assertNotEqual(sim.wait_records("request")[0]["errors"], [])

    def test_latency_delays_every_answer(self):
        codec = frames.Codec(None)
        ping = ["0", SESSION, {}]
        for latency in (0, 150):
            with self.subTest(latency=latency), \
                    SimProcess("market_server.py", "--latency", str(latency)) as sim, connect(sim.port) as sock:
                start = time.monotonic()
                self.assertEqual(request(sock, codec, 10, ping)[0], (10, ["0", [10000]]))
                request(sock, codec, 511, ["2", SESSION, {}])
                took = time.monotonic() - start
                self.assertGreaterEqual(took, 2 * latency / 1000.0)
                self.assertLess(took, 2 * latency / 1000.0 + 0.5)

    def test_silent_server_answers_nothing(self):
        codec = frames.Codec(None)
        with SimProcess("market_server.py", "--silent-after", "0") as sim, connect(sim.port) as sock:
            payload = json.dumps(["3", SESSION, {}]).encode("gbk") + b"\x00"
            sock.sendall(codec.frame(payload, 511, 0))
            sock.settimeout(0.3)
            with self.assertRaises(OSError):
                sock.recv(1)
            self.assertFalse(sim.wait_records("request")[0]["answered"])


if __name__ == "__main__":
    unittest.main()
