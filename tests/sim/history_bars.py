"""Bar history of the simulated market download server: day and minute bars per instrument code.

Bars are generated from the code and the day (and minute) alone, so every run and every query of
the same range gives the same bars; a --bars file replaces the generated bars of the codes it
names. The history holds the weekdays from its first to its last day (both yyyymmdd); a query
outside that window finds nothing, so a query "from 1970 to 9999" stays small.

Items are in the server's shape:
  day     {"trading_day": "yyyy-mm-dd", "kline": [code, open, close, high, low, average, volume]}
  minute  {"trading_day": "yyyy-mm-dd", "sequence": minute of the day, "kline": [...]}

A minute's sequence counts from the trading day's midnight: the day sessions 09:00-10:15,
10:30-11:30 and 13:30-15:00 of every code, and for the codes given as night codes first the night
session 21:00-02:30 that opens the trading day on the evening before it: 21:00 of the evening
before is sequence -180, midnight 0, 02:29 sequence 149 (so the bar's time, the trading day's
midnight plus 60 x sequence, is the wall-clock minute a live tick of that minute has).

The --bars file is a JSON object {"day": {code: [item, ...]}, "minute": {code: [item, ...]}} of
items in that shape (taken as they are, so a test can hand the client unreadable ones); a day
item's "trading_day" and a minute item's "trading_day" and "sequence" place it in a range.
"""

import datetime
import hashlib
import json

# Minutes of the day of the generated minute bars: 09:00-10:15, 10:30-11:30, 13:30-15:00.
SESSIONS = ((540, 615), (630, 690), (810, 900))
MINUTES = [m for start, end in SESSIONS for m in range(start, end)]
# The night session of night codes, 21:00 (of the evening before) to 02:30, as sequences.
NIGHT_SESSION = (-180, 150)
NIGHT_MINUTES = list(range(*NIGHT_SESSION)) + MINUTES


def parse_day(value):
    """A yyyymmdd number (or its digits) as a date; None when it is not one."""
    if isinstance(value, bool) or not isinstance(value, (int, str)):
        return None
    text = str(value)
    if not (len(text) == 8 and text.isdigit()):
        return None
    try:
        return datetime.date(int(text[:4]), int(text[4:6]), int(text[6:]))
    except ValueError:
        return None


def parse_dashed(text):
    """A "yyyy-mm-dd" text as a date; None when it is not one."""
    if not isinstance(text, str) or len(text) != 10 or text[4] != "-" or text[7] != "-":
        return None
    return parse_day(text[:4] + text[5:7] + text[8:])


def number(day):
    return day.year * 10000 + day.month * 100 + day.day


def noise(*parts):
    """A deterministic 64-bit number of the parts."""
    digest = hashlib.sha256("|".join(str(p) for p in parts).encode("utf-8")).digest()
    return int.from_bytes(digest[:8], "little")


def make_bar(code, *where):
    """[code, open, close, high, low, average, volume]: positive prices, high and low around."""
    base = 2000 + noise(code) % 6000
    seed = noise(code, *where)
    open_ = base + seed % 200
    close = base + (seed >> 16) % 200
    high = max(open_, close) + (seed >> 32) % 30
    low = min(open_, close) - (seed >> 40) % 30
    average = (open_ + close + high + low) // 4
    volume = 1 + (seed >> 48) % 5000
    return [code, open_, close, high, low, average, volume]


class History:
    def __init__(self, first_day, last_day, bars_file=None, night_codes=()):
        self.night_codes = set(night_codes)
        self.first = parse_day(first_day)
        self.last = parse_day(last_day)
        if self.first is None or self.last is None:
            raise ValueError("history days must be yyyymmdd")
        self.given = {"day": {}, "minute": {}}
        if bars_file:
            with open(bars_file, encoding="utf-8") as handle:
                given = json.load(handle)
            if not isinstance(given, dict):
                raise ValueError("--bars: not a JSON object")
            for kind in ("day", "minute"):
                codes = given.get(kind, {})
                if not isinstance(codes, dict) or not all(isinstance(v, list) for v in codes.values()):
                    raise ValueError("--bars: %r is not {code: [items]}" % kind)
                self.given[kind] = codes

    def trading_days(self, start, end):
        """The weekdays of the history from start to end (dates, both included)."""
        day = max(start, self.first)
        stop = min(end, self.last)
        out = []
        while day <= stop:
            if day.weekday() < 5:
                out.append(day)
            day += datetime.timedelta(days=1)
        return out

    def day_items(self, code, start, end):
        if code in self.given["day"]:
            return [i for i in self.given["day"][code] if in_days(i, start, end)]
        return [{"trading_day": d.isoformat(), "kline": make_bar(code, number(d))}
                for d in self.trading_days(start, end)]

    def minute_items(self, code, start, end, first_minute=-24 * 60, last_minute=24 * 60):
        """Minute bars of the trading days start..end whose minute lies in first..last_minute."""
        if code in self.given["minute"]:
            return [i for i in self.given["minute"][code] if in_days(i, start, end)
                    and isinstance(i.get("sequence"), int) and first_minute <= i["sequence"] <= last_minute]
        minutes = NIGHT_MINUTES if code in self.night_codes else MINUTES
        return [{"trading_day": d.isoformat(), "sequence": m, "kline": make_bar(code, number(d), m)}
                for d in self.trading_days(start, end) for m in minutes if first_minute <= m <= last_minute]

    def days_from(self, start, count):
        """count trading days from start on (start included when it is one); count <= 0: none."""
        if count <= 0:
            return []
        days = self.trading_days(start, self.last)
        return days[:count]


def in_days(item, start, end):
    day = parse_dashed(item.get("trading_day")) if isinstance(item, dict) else None
    return day is not None and start <= day <= end
