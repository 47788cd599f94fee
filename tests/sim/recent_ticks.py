"""The last ticks of an instrument as the market server answers the recent-ticks query (type 507).

Each tick is the 18-element array
  [trading day "yyyy-mm-dd", calendar date "yyyymmdd", time "HH:MM:SS.mmm", code, last price,
   high, low, open interest, cumulative turnover, marker (-1: none), cumulative volume,
   pre-settlement, pre-close, open, upper limit, lower limit,
   depth [[bid price, bid volume, ask price, ask volume], ...], sequence number]
generated from the code alone: the same code and count always give the same ticks, one second
apart from 09:30:00.500 of 2024-03-05 on, with rising cumulative volume and turnover.
"""

import history_bars

TRADING_DAY = "2024-03-05"
DATE_DIGITS = "20240305"
FIRST_SECOND = 9 * 3600 + 30 * 60
MAX_COUNT = 5000


def ticks(code, count):
    base = 2000 + history_bars.noise(code) % 6000
    out = []
    volume = 0
    turnover = 0
    for k in range(max(0, min(count, MAX_COUNT))):
        seed = history_bars.noise(code, "tick", k)
        price = base + seed % 40
        lots = 1 + (seed >> 8) % 20
        volume += lots
        turnover += lots * price * 10
        second = FIRST_SECOND + k
        clock = "%02d:%02d:%02d.500" % (second // 3600, second // 60 % 60, second % 60)
        depth = [[price - 1 - level, 5 + level, price + 1 + level, 6 + level] for level in range(5)]
        out.append([TRADING_DAY, DATE_DIGITS, clock, code, price, base + 45, base - 5, 1000 + k, turnover, -1,
                    volume, base, base + 2, base + 1, base + 400, base - 400, depth, k + 1])
    return out
