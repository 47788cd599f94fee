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
Money is in cents. The position, order and fill queries come in pages of --page-size records: R =
[10003, page] for each page but the last, then [10000, last page]. A malformed body gets
[10001, text].

Capital, per currency: initial capital --init-capital (cents, CNY only); margin the lots' margins; commission the fills';
win_by_exit the profit of the closed lots; total_capital = initial + win_by_exit - commission;
expendable_fund = total_capital - margin.

The state of a book is a plain value (state()), which the gateway also writes to --book-file after
every order operation, so that a separate query server answers from it.
"""

import json
import os

import order_book

SUCCESS, FAILURE, PARTIAL = 10000, 10001, 10003
CAPITAL, POSITIONS, LOTS, ORDERS, FILLS, MOVEMENTS = 2012, 2005, 2195, 2013, 2041, 2104
GATEWAY_CODES = (CAPITAL, POSITIONS, MOVEMENTS)
QUERY_CODES = (LOTS, ORDERS, FILLS)


def add_arguments(parser):
    group = parser.add_argument_group("account queries")
    group.add_argument("--page-size", type=int, default=50, metavar="N", help="records per answer page")
    group.add_argument("--init-capital", type=int, default=100000000, metavar="CENTS")
    group.add_argument("--movement", action="append", default=[],
                       metavar="INVESTOR:AID:DELTA:CREATED_AT:COMMENT", help="a capital movement (repeatable)")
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


def answers(code, body, state_of, args):
    """The list of R a query gets, in order."""
    investor = investor_of(code, body)
    if investor is None:
        return [[FAILURE, "请求格式错误"]]
    if code == MOVEMENTS:
        return [[SUCCESS, movements(investor, args)]]
    st = state_of(investor)
    if code == CAPITAL:
        return [[SUCCESS, capitals(st, args)]]
    records = {POSITIONS: positions, LOTS: lots, ORDERS: orders, FILLS: fills}[code](st)
    return pages(records, args.page_size)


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


def movements(investor, args):
    result = []
    for spec in args.movement:
        who, aid, delta, created, comment = spec.split(":", 4)
        if int(who) == investor:
            result.append({"aid": int(aid), "delta": int(delta), "created_at": int(created), "comment": comment})
    return result
