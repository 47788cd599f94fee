"""Answers of the account queries from the simulated gateway's order book, so that what a client
queries agrees with the pushes it got.

  2012  capital [investor]: R = [10000, [{currency, current_init_capital, expendable_fund,
        total_capital, frozen_capital, margin, commission, win_by_exit, mntn_mrgn, ...}, ...]],
        one object for CNY and one for every other currency the investor trades in
  2005  positions, one object per lot group [investor]: instrument_id, direction, type (2 today,
        1 yesterday), vorh, product_code, cost, volume, frozen_volume, margin, commission, updated_at
  2195  positions, one object per lot [investor]: as 2005 with contract_no, order_id, price,
        created_at, initiator_id, dec_in_price (no cost)
  2013  orders [{"uid": investor}, {}]: request_id, id, order_status, offset_flag, instrument_id,
        direction, hedge_flag, pos_type, order_type, price, vol_total_original, vol_traded,
        entry_contracts, created_at, updated_at, product_id, dec_in_price, order_source
  2041  fills [{"uid": investor}, {}]: contract_no, type (1 open, 2 close), volume, instrument_id,
        direction, vorh, pos_type, price, margin, commission, win_by_exit, trade_time,
        product_code, dec_in_price, currency, entry_contracts
  2104  capital movements [investor, from date, to date]: aid, delta, created_at, comment
        (--movement INVESTOR:AID:DELTA:CREATED_AT:COMMENT)
The orders and fills of today's book carry today's trading day (--trading-day, by default the
date at UTC+8); a body with "trading_day": [from, to] gets the rows of the days in that range: the
scripted past days of --past-day first (ORDERS orders and FILLS fills of that day, request ids and
contract numbers "H<day>-<n>"), then today's book when today is in the range. 2104 with two dates
gets the movements created (at UTC+8) within them. --refuse-history[=TEXT] answers 2104 and the
2013 and 2041 queries with a "trading_day" range (those of today's book, which a log-in loads, still
pass) with [10001, TEXT]. --refuse-capital[=TEXT] answers each investor's 2012 after the first
(the log-in's own load) with [10001, TEXT].
Money is in cents. The position, order and fill queries come in pages of --page-size records: R =
[10003, page] for each page but the last, then [10000, last page]. A malformed body gets
[10001, text].

Capital, per currency: initial capital --init-capital (cents, CNY only); margin the lots' margins; commission the fills';
win_by_exit the profit of the closed lots; total_capital = initial + win_by_exit - commission;
expendable_fund = total_capital - margin.

The state of a book is a plain value (state()), which the gateway also writes to --book-file after
every order operation, so that a separate query server answers from it.
"""

import datetime
import json
import os

import order_book

SUCCESS, FAILURE, PARTIAL = 10000, 10001, 10003
CAPITAL, POSITIONS, LOTS, ORDERS, FILLS, MOVEMENTS = 2012, 2005, 2195, 2013, 2041, 2104
HISTORY_CODES = (ORDERS, FILLS, MOVEMENTS)
REFUSED_TEXT = "历史查询暂停服务"
CAPITAL_REFUSED_TEXT = "资金查询暂停服务"
EXCHANGE_ZONE = datetime.timezone(datetime.timedelta(hours=8))
GATEWAY_CODES = (CAPITAL, POSITIONS, MOVEMENTS)
QUERY_CODES = (LOTS, ORDERS, FILLS)


def add_arguments(parser):
    group = parser.add_argument_group("account queries")
    group.add_argument("--page-size", type=int, default=50, metavar="N", help="records per answer page")
    group.add_argument("--init-capital", type=int, default=100000000, metavar="CENTS")
    group.add_argument("--movement", action="append", default=[],
                       metavar="INVESTOR:AID:DELTA:CREATED_AT:COMMENT", help="a capital movement (repeatable)")
    group.add_argument("--trading-day", type=int, metavar="YYYYMMDD", help="today's trading day")
    group.add_argument("--past-day", action="append", default=[], metavar="INVESTOR:YYYYMMDD:ORDERS:FILLS",
                       help="scripted history of a past trading day (repeatable)")
    group.add_argument("--refuse-history", nargs="?", const=REFUSED_TEXT, metavar="TEXT",
                       help="refuse the order, fill and capital-movement queries")
    group.add_argument("--refuse-capital", nargs="?", const=CAPITAL_REFUSED_TEXT, metavar="TEXT",
                       help="refuse every capital query of an investor after the first")
    group.add_argument("--book-file", metavar="FILE",
                       help="the order book's state: written by the gateway, read by the query server")


def state(books, investor):
    """The investor's book as plain values."""
    with books.lock:
        book = books.book(investor)
        lots = []
        for lot in book.lots:
            _, _, decimals, currency = books.product(lot.instrument)
            lots.append({"contract_no": lot.contract_no, "instrument_id": lot.instrument,
                         "product_id": books.product_id(lot.instrument), "direction": lot.direction,
                         "yesterday": lot.yesterday, "hedge_flag": lot.hedge, "volume": lot.volume,
                         "frozen": lot.frozen, "price": lot.price, "order_id": lot.order_id,
                         "margin": lot.margin, "commission": lot.commission, "opened": lot.opened,
                         "dec_in_price": decimals, "currency": currency})
        orders = []
        for order in book.orders.values():
            members = books.members(order)
            members.update({"id": order.id, "order_status": order.status, "vol_traded": order.traded,
                            "created_at": order.created, "updated_at": order.created})
            orders.append(members)
        return {"lots": lots, "orders": orders, "trades": [dict(t[1]) for t in book.trades],
                "gains": dict(book.gains)}


def write_states(books, path):
    """All books to path, replaced whole."""
    with books.lock:
        investors = list(books.books)
    value = {str(i): state(books, i) for i in investors}
    temp = path + ".tmp"
    with open(temp, "w", encoding="utf-8") as handle:
        json.dump(value, handle, ensure_ascii=False)
    os.replace(temp, path)


def read_state(path, investor):
    try:
        with open(path, encoding="utf-8") as handle:
            value = json.load(handle)
    except (OSError, ValueError):
        value = {}
    return value.get(str(investor), {"lots": [], "orders": [], "trades": [], "gains": {}})


def investor_of(code, body):
    """The investor a query asks about, or None for a malformed body."""
    if not isinstance(body, list) or not body:
        return None
    first = body[0]
    if code in (ORDERS, FILLS):
        first = first.get("uid") if isinstance(first, dict) else None
    return first if order_book.is_int(first) else None


def pages(records, size):
    size = max(1, size)
    chunks = [records[i:i + size] for i in range(0, len(records), size)] or [[]]
    return [[PARTIAL, chunk] for chunk in chunks[:-1]] + [[SUCCESS, chunks[-1]]]


def answers(code, body, state_of, args, capital_asked=None):
    """The list of R a query gets, in order; capital_asked (a Counter) counts the capital queries
    of each investor for --refuse-capital."""
    investor = investor_of(code, body)
    if investor is None:
        return [[FAILURE, "请求格式错误"]]
    if code == CAPITAL and args.refuse_capital is not None and capital_asked is not None:
        capital_asked[investor] += 1
        if capital_asked[investor] > 1:
            return [[FAILURE, args.refuse_capital]]
    if args.refuse_history is not None and (code == MOVEMENTS or (code in HISTORY_CODES and day_range(body[0]))):
        return [[FAILURE, args.refuse_history]]
    if code == MOVEMENTS:
        return [[SUCCESS, movements(investor, args, body[1:3])]]
    st = state_of(investor)
    if code == CAPITAL:
        return [[SUCCESS, capitals(st, args)]]
    records = {POSITIONS: positions, LOTS: lots, ORDERS: orders, FILLS: fills}[code](st)
    if code in (ORDERS, FILLS):
        days = day_range(body[0])
        if days is None:
            return [[FAILURE, "请求格式错误"]]
        records = past_rows(code, investor, days, args) + (records if in_range(today(args), days) else [])
    return pages(records, args.page_size)


def today(args):
    if args.trading_day:
        return args.trading_day
    return int(datetime.datetime.now(EXCHANGE_ZONE).strftime("%Y%m%d"))


def day_range(query):
    """(from, to) of the body's "trading_day", () without one, None when malformed."""
    if "trading_day" not in query:
        return ()
    days = query["trading_day"]
    if not isinstance(days, list) or len(days) != 2 or not all(order_book.is_int(d) for d in days):
        return None
    return tuple(days)


def in_range(day, days):
    return not days or days[0] <= day <= days[1]


def stamp(day, minute):
    """Seconds of 10:00 + minute at UTC+8 on the day yyyymmdd."""
    moment = datetime.datetime(day // 10000, day // 100 % 100, day % 100, 10, minute, tzinfo=EXCHANGE_ZONE)
    return int(moment.timestamp())


def past_rows(code, investor, days, args):
    """The scripted rows of the past days in range, day by day in ascending order."""
    scripted = []
    for spec in args.past_day:
        who, day, order_count, fill_count = (int(x) for x in spec.split(":"))
        if who == investor and days and in_range(day, days):
            scripted.append((day, order_count if code == ORDERS else fill_count))
    rows = []
    for day, count in sorted(scripted):
        for n in range(1, count + 1):
            rows.append((past_order if code == ORDERS else past_fill)(day, n, investor))
    return rows


def past_order(day, n, investor):
    created = stamp(day, n)
    return {"request_id": "H%d-%d" % (day, n), "id": day * 100 + n, "order_status": 3, "offset_flag": 1,
            "instrument_id": "rb2410", "direction": 1, "hedge_flag": 1, "pos_type": 2, "order_type": 1,
            "price": 3500 + n, "vol_total_original": n, "vol_traded": n, "created_at": created,
            "updated_at": created, "product_id": "rb", "dec_in_price": 0, "order_source": 1,
            "initiator": investor, "initiator_id": investor, "currency": "CNY", "trading_day": day}


def past_fill(day, n, investor):
    return {"contract_no": "H%d-%d" % (day, n), "type": 1, "volume": n, "instrument_id": "rb2410",
            "direction": 1, "vorh": 1, "pos_type": 2, "price": 3500 + n, "margin": 0, "commission": 500 * n,
            "win_by_exit": 0, "trade_time": stamp(day, n), "product_code": "rb", "dec_in_price": 0,
            "currency": "CNY", "order_id": str(day * 100 + n), "trading_day": day}


def capitals(st, args):
    """One capital object per currency: CNY always, another when a lot or fill trades in it."""
    currencies = ["CNY"] + sorted({x["currency"] for x in st["lots"] + st["trades"]} - {"CNY"})
    return [capital(st, args, currency) for currency in currencies]


def capital(st, args, currency):
    init = args.init_capital if currency == "CNY" else 0
    margin = sum(l["margin"] for l in st["lots"] if l["currency"] == currency)
    trades = [t for t in st["trades"] if t["currency"] == currency]
    commission = sum(t["commission"] for t in trades)
    gains = sum(st["gains"].get(t["contract_no"], 0) for t in trades)
    total = init + gains - commission
    return {"currency": currency, "base_currency": "CNY", "current_init_capital": init,
            "expendable_fund": total - margin, "total_capital": total, "mntn_mrgn": margin,
            "frozen_capital": 0, "margin": margin, "commission": commission, "win_by_exit": gains,
            "settled_pl": 0, "expendable_rate": 0.0, "entry_rate": 0.0, "last_position_rate": 0.0,
            "route_to": 0, "restricted_uid": 0, "status": "", "credit_limit": 0, "available_credit": 0}


def lot_key(lot):
    return {"instrument_id": lot["instrument_id"], "direction": lot["direction"],
            "type": 1 if lot["yesterday"] else 2, "vorh": lot["hedge_flag"], "product_code": lot["product_id"]}


def positions(st):
    groups = {}
    for lot in st["lots"]:
        key = json.dumps(lot_key(lot), sort_keys=True)
        group = groups.setdefault(key, dict(lot_key(lot), volume=0, frozen_volume=0, margin=0,
                                            commission=0, cost=0, updated_at=0, turnover=0))
        group["volume"] += lot["volume"]
        group["frozen_volume"] += lot["frozen"]
        group["margin"] += lot["margin"]
        group["commission"] += lot["commission"]
        group["turnover"] += lot["price"] * lot["volume"]
        group["updated_at"] = max(group["updated_at"], lot["opened"])
    result = []
    for group in groups.values():
        group["cost"] = group.pop("turnover") / group["volume"]  # average price, a double
        result.append(group)
    return result


def lots(st):
    return [dict(lot_key(lot), contract_no=lot["contract_no"], order_id=lot["order_id"], price=lot["price"],
                 volume=lot["volume"], frozen_volume=lot["frozen"], margin=lot["margin"],
                 commission=lot["commission"], created_at=lot["opened"], initiator_id=0,
                 dec_in_price=lot["dec_in_price"]) for lot in st["lots"]]


def orders(st):
    return [dict(o) for o in st["orders"]]


def fills(st):
    result = []
    for t in st["trades"]:
        fill = {"contract_no": t["contract_no"], "type": t["offset_flag"], "volume": t["vol_traded"],
                "instrument_id": t["instrument_id"], "direction": t["direction"], "vorh": t["hedge_flag"],
                "pos_type": t["pos_type"], "price": t["price"], "margin": t["margin"],
                "commission": t["commission"], "win_by_exit": st["gains"].get(t["contract_no"], 0),
                "trade_time": t["timestamp"],
                "product_code": t["product_id"], "dec_in_price": t["dec_in_price"], "currency": t["currency"],
                "order_id": t["order_id"]}
        if "entry_contracts" in t:
            fill["entry_contracts"] = t["entry_contracts"]
        result.append(fill)
    return result


def movements(investor, args, dates):
    """The investor's movements; with two "YYYY-MM-DD" dates only those created within them."""
    bounds = dates if len(dates) == 2 and all(isinstance(d, str) and d for d in dates) else None
    result = []
    for spec in args.movement:
        who, aid, delta, created, comment = spec.split(":", 4)
        date = datetime.datetime.fromtimestamp(int(created), EXCHANGE_ZONE).strftime("%Y-%m-%d")
        if int(who) == investor and (bounds is None or bounds[0] <= date <= bounds[1]):
            result.append({"aid": int(aid), "delta": int(delta), "created_at": int(created), "comment": comment})
    return result
