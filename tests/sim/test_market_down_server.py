"""Self-tests of the simulated market download server: pages of day and minute bars, the
continuous-contract answers, the tick download and its password, and the fault switches; and the
market server's recent-ticks query."""

import json
import os
import socket
import tempfile
import unittest

import frames
import history_bars
from launch import SimProcess
from test_servers import connect

PASSWORD = "Down-密码-01"
SESSION = [7, 1001, "SessionKey-01", "00:11:22:33:44:55", "DISK1"]
CODEC = frames.Codec(None)


def send(sock, msg_type, value):
    sock.sendall(CODEC.frame(json.dumps(value, ensure_ascii=False).encode("gbk") + b"\x00", msg_type, 0))


def answers(sock, until):
    """(type, answer) pairs read until until(answer) holds or the server closes; (pairs, closed)."""
    reader = frames.FrameReader()
    got = []
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return got, True
        for f in reader.feed(chunk):
            got.append((f.msg_type, json.loads(CODEC.decode(f.wire, f.flags).rstrip(b"\x00").decode("gbk"))))
            if until(got[-1][1]):
                return got, False


def last_page(answer):
    return answer[2][0] != 10003


def counting(limit):
    """An until() that holds from the limit-th answer on."""
    seen = []
    return lambda answer: seen.append(answer) or len(seen) >= limit


def query(port, msg_type, request, until=last_page):
    with connect(port) as sock:
        send(sock, msg_type, request)
        return answers(sock, until)


class PagesTest(unittest.TestCase):
    def test_day_and_minute_pages(self):
        # 2024-03-04 (Monday) .. 03-10: five trading days; minute bars: 225 a day.
        cases = [
            (505, {"start_date": 20240304, "end_date": 20240310}, 5, None),
            (504, {"start_date": 20240304, "end_date": 20240305}, 450, 0),
            (504, {"start_date": 20240308, "offset": 2}, 450, 1),  # Friday and Monday
            (504, {"start_date": 20240305, "start_seq": 600, "end_seq": 639}, 25, 2),  # 10:00-10:15, 10:30-10:39
            (504, {"start_date": 20240305}, 225, 3),
            (504, {"start_date": 20240309}, 0, 3),  # Saturday
        ]
        with SimProcess("market_down_server.py", "--page-size", "100") as sim:
            for code, what, bars, mode in cases:
                with self.subTest(code=code, what=what):
                    got, closed = query(sim.port, 101, [code, "42", SESSION, ["rb2405", what]])
                    self.assertFalse(closed)
                    self.assertEqual({t for t, _ in got}, {101})
                    statuses = [a[2][0] for _, a in got]
                    pages = [a[2][1] for _, a in got[:-1]]
                    self.assertEqual(statuses, [10003] * len(pages) + [10000])
                    self.assertEqual([len(p) for p in pages], [100] * (bars // 100) + ([bars % 100] if bars % 100 else []))
                    items = [i for p in pages for i in p]
                    self.assertTrue(all(a[:2] == [code, "42"] for _, a in got))
                    self.assertTrue(all(i["kline"][0] == "rb2405" and len(i["kline"]) == 7 for i in items))
                    self.assertTrue(all(min(i["kline"][1:6]) > 0 and i["kline"][3] >= max(i["kline"][1:5]) for i in items))
                    if code == 504 and mode == 2:
                        self.assertEqual([i["sequence"] for i in items], list(range(600, 615)) + list(range(630, 640)))
            records = sim.wait_records("frame", len(cases))
        self.assertEqual([r["errors"] for r in records], [[]] * len(cases))
        self.assertEqual([r.get("mode") for r in records], [mode for *_, mode in cases])
        self.assertEqual(records[0]["json"][2][2], "<redacted>")

    def test_same_range_gives_same_bars_and_bars_file_replaces_them(self):
        request = [505, "1", SESSION, ["ag2406", {"start_date": 20240102, "end_date": 20240105}]]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "bars.json")
            given = [{"trading_day": "2024-01-03", "kline": ["ag2406", 1, 2, 3, 1, 2, -1]},
                     {"trading_day": "2024-02-01", "kline": ["ag2406", 5, 5, 5, 5, 5, 5]}]
            with open(path, "w", encoding="utf-8") as handle:
                json.dump({"day": {"ag2406": given}}, handle)
            with SimProcess("market_down_server.py") as plain, SimProcess("market_down_server.py", "--bars", path) as filed:
                first = query(plain.port, 101, request)[0]
                second = query(plain.port, 101, request)[0]
                from_file = query(filed.port, 101, request)[0]
        self.assertEqual(first, second)
        self.assertEqual(len(first[0][1][2][1]), 4)
        self.assertEqual(from_file[0][1][2][1], given[:1])

    def test_continuous_contract_answers_come_whole(self):
        header = [1001, 7, "SessionKey-01"]
        with SimProcess("market_down_server.py", "--page-size", "1") as sim:
            (day,), _ = query(sim.port, 105, [50011, "5", header, ["rb2405", {"start_date": 20240304, "end_date": 20240306}]],
                                 until=lambda a: True)
            (minute,), _ = query(sim.port, 105, [50005, "6", header, ["rb2405", "2024-03-05"]], until=lambda a: True)
            (bad,), _ = query(sim.port, 105, [50005, "7", header, ["rb2405", "20240305"]], until=lambda a: True)
            records = sim.wait_records("frame", 3)
        self.assertEqual(day[1][:2], [50011, "5"])
        self.assertEqual([i["trading_day"] for i in day[1][2]], ["2024-03-04", "2024-03-05", "2024-03-06"])
        self.assertTrue(all(len(i["dkline"]) == 7 for i in day[1][2]))
        self.assertEqual(len(minute[1][2]), 225)
        self.assertEqual(bad[1][2], [])
        self.assertEqual([bool(r["errors"]) for r in records], [False, False, True])
        self.assertEqual(records[0]["json"][2][2], "<redacted>")

    def test_night_codes_open_the_trading_day_with_the_night_session(self):
        # Trading day 2024-03-05 of a night code: 21:00 of 03-04 (sequence -180) to 02:29, then the
        # day sessions; other codes keep the day sessions only.
        with SimProcess("market_down_server.py", "--page-size", "1000", "--night-codes", "rb2405,ag2406") as sim:
            night, _ = query(sim.port, 101, [504, "1", SESSION, ["rb2405", {"start_date": 20240305}]])
            day, _ = query(sim.port, 101, [504, "2", SESSION, ["cu2405", {"start_date": 20240305}]])
            window, _ = query(sim.port, 101, [504, "3", SESSION, ["rb2405", {"start_date": 20240305, "start_seq": 0,
                                                                                "end_seq": 10}]])
            continuous, _ = query(sim.port, 105, [50005, "4", [1, 2, "k"], ["ag2406", "2024-03-05"]],
                                  until=lambda a: True)
            sim.wait_records("frame", 4)
        sequences = [i["sequence"] for i in night[0][1][2][1]]
        self.assertEqual(sequences, list(range(-180, 150)) + [m for a, b in history_bars.SESSIONS for m in range(a, b)])
        self.assertEqual(len(day[0][1][2][1]), 225)
        self.assertEqual([i["sequence"] for i in window[0][1][2][1]], list(range(0, 11)))
        self.assertEqual(len(continuous[0][1][2]), 330 + 225)


class DealsTest(unittest.TestCase):
    def test_download_parts_and_password(self):
        def download(port, password, date="20240305"):
            return query(port, 103, [50001, 3, [1001, password, "mac", "disk"], ["rb2405", date]],
                         until=lambda a: a[0] == 0)

        with SimProcess("market_down_server.py", "--password", PASSWORD) as sim:
            got, closed = download(sim.port, PASSWORD)
            weekend, _ = download(sim.port, PASSWORD, "20240309")
            refused, refused_closed = download(sim.port, "wrong")
            records = sim.wait_records("frame", 3)
            with open(sim.record_path, encoding="utf-8") as handle:
                text = handle.read()
        self.assertFalse(closed)
        self.assertEqual([a for _, a in got], [[1, 64800], [2, 64800], [3, 64800], [4, 64800], [0, 259200]])
        self.assertEqual([a for _, a in weekend], [[0, 0]])
        self.assertEqual((refused, refused_closed), ([], True))
        self.assertEqual([r["password_ok"] for r in records], [True, True, False])
        self.assertEqual(records[2]["refused"], True)
        for form in (PASSWORD, PASSWORD.encode("utf-8").hex(), PASSWORD.encode("gbk").hex()):
            self.assertNotIn(form, text)
        self.assertEqual(records[0]["json"][2][1], "<redacted>")


class SwitchesTest(unittest.TestCase):
    DAY = [505, "9", SESSION, ["rb2405", {"start_date": 20240101, "end_date": 20240131}]]  # 22 bars

    def test_endless_pages_never_end(self):
        with SimProcess("market_down_server.py", "--page-size", "10", "--endless-pages") as sim:
            got, closed = query(sim.port, 101, self.DAY, until=counting(12))
            deals, _ = query(sim.port, 103, [50001, 4, [1, "", "m", "d"], ["rb2405", "20240102"]],
                                until=counting(9))
        self.assertFalse(closed)
        self.assertEqual({a[2][0] for _, a in got}, {10003})
        self.assertEqual([len(a[2][1]) for _, a in got[:4]], [10, 10, 2, 10])
        self.assertEqual(got[3], got[0])
        # The tick download is refused: no password was configured.
        self.assertEqual(deals, [])

    def test_drop_in_the_middle_of_a_page(self):
        with SimProcess("market_down_server.py", "--page-size", "10", "--drop-mid-page", "2") as sim:
            with connect(sim.port) as sock:
                send(sock, 101, self.DAY)
                data = b""
                while True:
                    chunk = sock.recv(65536)
                    if not chunk:
                        break
                    data += chunk
            drops = sim.wait_records("drop")
        reader = frames.FrameReader()
        whole = reader.feed(data)
        self.assertEqual(len(whole), 1)
        first = json.loads(whole[0].wire.decode("gbk"))
        self.assertEqual((first[2][0], len(first[2][1])), (10003, 10))
        self.assertEqual(drops[0]["page"], 2)
        self.assertEqual(len(data), len(frames.pack_header(0, 0, 0)) + len(whole[0].wire) + drops[0]["sent"])
        self.assertLess(drops[0]["sent"], drops[0]["of"])

    def test_slow_answers_start_late(self):
        with SimProcess("market_down_server.py", "--slow", "300") as sim:
            with connect(sim.port) as sock:
                send(sock, 101, self.DAY)
                sock.settimeout(0.15)
                with self.assertRaises(socket.timeout):
                    sock.recv(1)
                sock.settimeout(5)
                got, closed = answers(sock, last_page)
        self.assertFalse(closed)
        self.assertEqual(got[-1][1][2], [10000, []])


class RecentTicksTest(unittest.TestCase):
    def test_recent_ticks_of_a_code(self):
        with SimProcess("market_server.py") as sim:
            got, _ = query(sim.port, 507, ["31", [7, 1001, "SessionKey-01"], ["rb2405", 3]], until=lambda a: True)
            refused, _ = query(sim.port, 507, ["32", [7, 1001, "SessionKey-01"], ["rb2405"]], until=lambda a: True)
            records = sim.wait_records("request", 2)
        (msg_type, (ident, (status, ticks))), = got
        self.assertEqual((msg_type, ident, status, len(ticks)), (507, "31", 10000, 3))
        self.assertTrue(all(len(t) == 18 and t[3] == "rb2405" for t in ticks))
        self.assertEqual([t[2] for t in ticks], ["09:30:00.500", "09:30:01.500", "09:30:02.500"])
        volumes = [t[10] for t in ticks]
        self.assertEqual(volumes, sorted(volumes))
        self.assertEqual(refused[0][1][1][0], 10001)
        self.assertEqual([bool(r["errors"]) for r in records], [False, True])
        self.assertEqual(records[0]["json"][1][2], "<redacted>")


if __name__ == "__main__":
    unittest.main()
