"""Settlement statements, the broadcast list and the fee templates, as the gateway answers them.

Requests are [code, identifier, header, body]; the answer's result element R is listed per code.

Statements (every investor has one waiting for confirmation until it confirms it). Trading days
are time values: the second at which the day begins on the exchange's UTC+8 clock. The waiting
statement trades and holds rb2410 (SHFE, whole prices, CNY) and cl2405 (prices in hundredths,
USD), instruments of the reference data (market_reference.py), and its totals add up; 2069 lines
carry no price decimals or rates, which the client takes from its reference data:
  2069  [user id]                   R = [10000, [item, [trades], [positions]]] for the user's waiting
                                    statement, [10000, []] once the user confirmed it
  2070  [user id, type, day]        R = [10000]; the user's statement of that day is confirmed
  9506  {"trading_day": [first, last], "currency": code}   (query server)
                                    one part per statement of the session's investor whose trading
                                    day ("yyyy-mm-dd") lies in the range: [10003, part] for all
                                    but the last, [10000, part] for the last; none: [10001, text]
  66003 [parameter]                 R = [10000, [channel, ...]]

Commission templates (request details: rows [product, turnover column, per-lot column], a column
0 or six kinds of twelve months; listed as server rows [product, kind, turnover, per lot]):
  2016 []  list   2015 [name, desc, details] -> new id   2017 [id, desc, auto merge, details]
  2018 [id]   2019 [id, [IB ids], [user ids]]   2169 [] -> users whose commission template changed
Margin templates (request rows [product, item 0 .. item 7], each item [side 1, side 0] of twelve
months; listed as server rows [product, side, item 0 .. item 7]):
  2027 []  list   2022 [name, desc, details] -> new id   2023 [id, desc, auto merge, details]
  2026 [id]   2024 [id, [IB ids], [user ids]]   2165 [] -> users whose margin template changed

An apply answers [[10000, [users that took it]], [10001, [[user, reason] ...]]]; users named by
--apply-refuse USER=REASON are refused with that reason, an unknown template refuses the whole
apply with [10001, "模板不存在"].  A body of the wrong shape gets [10001, "请求格式错误"] and the
record's "errors".
"""

import datetime
import threading

import gateway_rates
import simserver

BAD_REQUEST = "请求格式错误"
NO_TEMPLATE = "模板不存在"
NO_STATEMENT = "没有符合条件的结算单"
KINDS = ("entry_bull", "entry_bear", "exit_bull", "exit_bear", "exit_pre_bull", "exit_pre_bear")
MONTHS = 12
STATEMENT_DAYS = (20240603, 20240604, 20240605)
LIST_DAY = 20240305  # the reference data's trading day
CURRENCIES = ("CNY", "USD", "HKD")
UTC8 = datetime.timezone(datetime.timedelta(hours=8))


def add_arguments(parser):
    group = parser.add_argument_group("settlement and templates")
    group.add_argument("--apply-refuse", action="append", default=[], metavar="USER=REASON",
                       help="refuse this user in every template apply (repeatable)")


def handlers(server):
    """The gateway's handlers of statements, broadcasts and templates."""
    book = SettlementBook(server)
    return {2069: book.on_settlement_list, 2070: book.on_confirm, 66003: book.on_broadcasts,
            2016: book.commission.on_list, 2015: book.commission.on_create,
            2017: book.commission.on_update, 2018: book.commission.on_delete,
            2019: book.commission.on_apply, 2169: book.commission.on_changed,
            2027: book.margin.on_list, 2022: book.margin.on_create, 2023: book.margin.on_update,
            2026: book.margin.on_delete, 2024: book.margin.on_apply, 2165: book.margin.on_changed}


def query_handlers(server):
    """The query server's handler of the statement query."""
    return {9506: SettlementBook(server).on_statement_query}


def refusals(args):
    found = {}
    for text in args.apply_refuse:
        user, _, reason = text.partition("=")
        found[int(user)] = reason
    return found


def failed(entry, why):
    entry.setdefault("errors", []).append(why)
    return [simserver.JsonFrameServer.FAILURE, BAD_REQUEST]


def int_list(value):
    return isinstance(value, list) and all(simserver.is_int(v) for v in value)


# -- statements ------------------------------------------------------------------------------

# The waiting statement's foreign lines are in US dollars; its totals are in yuan at the gateway's
# own rate.
USD_RATE = gateway_rates.USD_RATE


def list_statement(uid):
    """[item, trades, positions] of the user's waiting statement (2069): a day of the reference
    data's instruments (rb2410 on SHFE in whole yuan, cl2405 on NYMEX in US cents) traded as the
    order book trades them (10 and 1000 a point, margin 10 %), with totals that add up: the
    closing balance is the opening one plus the gains and losses, less the commission; the funds
    available are the closing balance less the margin."""
    day = day_time(LIST_DAY)
    def trade(instrument, product, exchange, volume, price, side, opening, number, win, commission, margin, at):
        return {"instrument_id": instrument, "product_code": product, "exchange": exchange, "volume": volume,
                "trade_price": price, "trade_amount": price * volume, "margin": margin, "commission": commission,
                "cost": 0 if opening else price, "vorh": 1, "direction": side, "entry_or_exit": 1 if opening else 2,
                "local_id": "T%d-%d" % (uid, number), "win_by_exit": win, "trade_time": day + at,
                "open_time": day + at, "delivered_at": str(LIST_DAY)}
    # Amounts in cents of the line's currency; commission 3.50 yuan or 2.50 dollars a lot.
    # A closing trade names the side of the position it closes (1 long): these sell long lots.
    trades = [trade("rb2410", "rb", "SHFE", 2, 3650, 1, True, 1, 0, 700.0, 730000, 9 * 3600 + 40 * 60),
              trade("rb2410", "rb", "SHFE", 1, 3610, 1, False, 2, -40000, 350.0, -365000, 10 * 3600 + 40 * 60),
              trade("cl2405", "CL", "NYMEX", 2, 7512, 1, True, 3, 0, 500.0, 1502400, 21 * 3600 + 30 * 60),
              trade("cl2405", "CL", "NYMEX", 1, 7527, 1, False, 4, 15000, 250.0, -751200, 22 * 3600 + 15 * 60)]
    positions = [{"instrument_id": "rb2410", "product_code": "rb", "volume": 1, "cost": 3650, "pos_type": 1,
                  "vorh": 1, "direction": 1, "margin": 365000, "win_by_position": -10000, "commission": 350.0},
                 {"instrument_id": "cl2405", "product_code": "CL", "volume": 1, "cost": 7512, "pos_type": 1,
                  "vorh": 1, "direction": 1, "margin": 751200, "win_by_position": -12000, "commission": 250.0}]
    def in_yuan(line, key):
        value = line[key]
        return value * USD_RATE if line["product_code"] == "CL" else value
    win_by_exit = round(sum(in_yuan(t, "win_by_exit") for t in trades))
    win_by_position = round(sum(in_yuan(p, "win_by_position") for p in positions))
    commission = round(sum(in_yuan(t, "commission") for t in trades))
    margin = round(sum(in_yuan(p, "margin") for p in positions))
    opening, withdrawn = 5000000000, 0  # no deposit or withdrawal lines on this day
    closing = opening + withdrawn + win_by_exit + win_by_position - commission
    item = {"uid": uid, "name": "投资者%d" % uid, "username": "user%d" % uid, "trading_day": day, "type": 0,
            "content": "<h1>结算单 %d</h1>" % uid, "pre_settle_total_cap": opening, "opening_capital": opening,
            "pre_settle_expendable_cap": opening, "settled_total_cap": closing, "settled_init_cap": closing,
            "settled_expendable_cap": closing - margin, "settled_margin": margin,
            "settled_commission": commission, "win_by_exit": win_by_exit, "win_by_position": win_by_position,
            "in_out_cap": withdrawn, "quality": closing // 10000,  # the risk shows in percent
            "confirmed_at": 0, "updated_at": day + 16 * 3600}
    return [item, trades, positions]


def queried_statement(uid, day, currency):
    """One part of a statement query (9506)."""
    return {"uid": uid, "currency": currency, "trading_day": day_time(day),
            "settlement_capital": {"base_currency": "CNY", "settled_total_cap": 3000000000 + day % 100,
                                   "margin": 180000, "commission": 650, "win_by_exit": -9350,
                                   "win_by_position": -2500, "in_out_cap": 0, "opening_capital": 3000000000,
                                   "total_capital": 3000000000, "expendable_fund": 2999800000,
                                   "credit_limit": 0, "available_credit": 0, "in_out_credit": 0},
            "currency_settlements": [{"uid": uid, "currency": currency, "commission": 650, "margin": 180000,
                                      "win_by_exit": -9350, "win_by_position": -2500}],
            "settlement_positions": [{"instrument_id": "rb2410", "product_code": "rb",
                                      "opening_trading_day": day_time(day), "created_at": 1718340000, "pos_type": 1,
                                      "direction": 1, "volume": 1, "vorh": 1, "origin_cost": 3650.5,
                                      "cost": 3650, "settlement_price": 3640, "win_by_position": -10,
                                      "margin": 3650, "dec_in_price": 0, "exchange_rate": 1.0}],
            "settlement_trades": [{"instrument_id": "rb2410", "product_code": "rb", "volume": 1, "price": 3650,
                                   "vorh": 1, "direction": 1, "trade_no": "N%d" % day, "close_profit": 0,
                                   "type": 1, "margin": 3650, "commission": 2, "trade_time": 1718340000,
                                   "amount": 36500}],
            "settlement_capital_changes": [{"id": day % 100, "uid": uid, "amount": -100000, "currency": "CNY",
                                            "occured_at": 1718300000, "comment": "出金"}],
            "settlement_credit_changes": []}


def day_time(number):
    """The time value of a yyyymmdd day: its first second on the UTC+8 clock."""
    start = datetime.datetime(number // 10000, number // 100 % 100, number % 100, tzinfo=UTC8)
    return int(start.timestamp())


def day_number(text):
    """20240603 from "2024-06-03" (or "20240603"), None for anything else."""
    if not isinstance(text, str):
        return None
    digits = text.replace("-", "")
    return int(digits) if len(digits) == 8 and digits.isdigit() else None


class SettlementBook:
    def __init__(self, server):
        self.server = server
        self.lock = threading.Lock()
        self.confirmed = set()  # (user, trading day)
        refused = refusals(server.args)
        self.commission = TemplateBook(server, self.lock, refused, CommissionRows(), "auto_merge_bool")
        self.margin = TemplateBook(server, self.lock, refused, MarginRows(), "auto_merge_int")

    def on_settlement_list(self, conn, frame, request, entry):
        body = request[3] if len(request) > 3 else None
        if not (int_list(body) and len(body) == 1):
            return failed(entry, "2069 body is not [user id]")
        user = body[0]
        statement = list_statement(user)
        with self.lock:
            if (user, statement[0]["trading_day"]) in self.confirmed:
                return [self.server.SUCCESS, []]
        entry["statement_of"] = user
        return [self.server.SUCCESS, statement]

    def on_confirm(self, conn, frame, request, entry):
        body = request[3] if len(request) > 3 else None
        if not (int_list(body) and len(body) == 3):
            return failed(entry, "2070 body is not [user id, type, trading day]")
        with self.lock:
            self.confirmed.add((body[0], body[2]))
        entry["confirmed"] = body
        return [self.server.SUCCESS]

    def on_broadcasts(self, conn, frame, request, entry):
        body = request[3] if len(request) > 3 else None
        if not (int_list(body) and len(body) == 1):
            return failed(entry, "66003 body is not [parameter]")
        return [self.server.SUCCESS,
                [{"id": 1, "user_name": "直播员甲", "channel": 1001, "content_rank": 2, "days": 30,
                  "remaining_days": 12, "continues_unit": "月"},
                 {"id": 2, "user_name": "直播员乙", "channel": 1002, "content_rank": 1, "days": 7,
                  "remaining_days": 7, "continues_unit": "周"}]]

    def on_statement_query(self, conn, frame, request, entry):
        """Several answer frames, one per statement; returns bytes of all but the last itself."""
        body = request[3] if len(request) > 3 else None
        days = body.get("trading_day") if isinstance(body, dict) else None
        currency = body.get("currency") if isinstance(body, dict) else None
        if not (isinstance(days, list) and len(days) == 2 and currency in CURRENCIES
                and None not in (day_number(days[0]), day_number(days[1]))):
            return failed(entry, "9506 body is not {trading_day: [first, last], currency}")
        first, last = day_number(days[0]), day_number(days[1])
        user = request[2][0]
        parts = [queried_statement(user, day, currency) for day in STATEMENT_DAYS if first <= day <= last]
        entry["parts"] = len(parts)
        if not parts:
            return [self.server.FAILURE, NO_STATEMENT]
        for part in parts[:-1]:
            self.server.answer(conn, frame, request, [10003, part])
        return [self.server.SUCCESS, parts[-1]]


# -- templates -------------------------------------------------------------------------------

def months(value, entry, what):
    if not (isinstance(value, list) and len(value) == MONTHS
            and all(v is None or isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)):
        entry.setdefault("errors", []).append("%s is not twelve months of numbers or null" % what)
        return False
    return True


class CommissionRows:
    """Request rows [product, turnover, per lot] to the server's [product, kind, turnover, per lot]."""

    @staticmethod
    def valid(details, entry):
        if not isinstance(details, list):
            return False
        for row in details:
            if not (isinstance(row, list) and 1 <= len(row) <= 3 and isinstance(row[0], str)):
                entry.setdefault("errors", []).append("commission row %r" % (row,))
                return False
            for column in row[1:]:
                if column is None or column == 0:
                    continue
                if not (isinstance(column, list) and len(column) == len(KINDS)
                        and all(months(kind, entry, "commission kind") for kind in column)):
                    return False
        return True

    @staticmethod
    def listed(details):
        rows = []
        for row in details:
            columns = (row + [None, None])[1:3]
            for index, kind in enumerate(KINDS):
                values = []
                for column in columns:
                    values.append(0 if column == 0 else None if column is None else column[index])
                rows.append([row[0], kind] + values)
        return rows


class MarginRows:
    """Request rows [product, item 0..7 as [side 1, side 0]] to server rows [product, side, items]."""

    @staticmethod
    def valid(details, entry):
        if not isinstance(details, list):
            return False
        for row in details:
            if not (isinstance(row, list) and len(row) == 9 and isinstance(row[0], str)):
                entry.setdefault("errors", []).append("margin row %r" % (row,))
                return False
            for item in row[1:]:
                if not (isinstance(item, list) and len(item) == 2
                        and all(months(side, entry, "margin side") for side in item)):
                    return False
        return True

    @staticmethod
    def listed(details):
        rows = []
        for row in details:
            for side, position in ((1, 0), (0, 1)):
                rows.append([row[0], side] + [item[position] for item in row[1:]])
        return rows


class TemplateBook:
    """One kind of fee template: the templates the server keeps and the users that took one."""

    def __init__(self, server, lock, refused, rows, auto_merge):
        self.server = server
        self.lock = lock
        self.refused = refused
        self.rows = rows
        self.auto_merge = auto_merge
        self.templates = {}  # id -> {"name", "desc", "auto_merge", "immutable", "details"}
        self.next_id = 100
        self.changed = set()

    def body(self, request, count, entry):
        body = request[3] if len(request) > 3 else None
        if not (isinstance(body, list) and len(body) == count):
            failed(entry, "body is not a list of %d" % count)
            return None
        return body

    def on_list(self, conn, frame, request, entry):
        if self.body(request, 0, entry) is None:
            return [self.server.FAILURE, BAD_REQUEST]
        with self.lock:
            listed = []
            for template_id, t in sorted(self.templates.items()):
                merge = bool(t["auto_merge"]) if self.auto_merge == "auto_merge_bool" else int(t["auto_merge"])
                listed.append({"id": template_id, "name": t["name"], "desc": t["desc"], "auto_merge": merge,
                               "immutable": t["immutable"], "details": self.rows.listed(t["details"]),
                               "pending_details": []})
        return [self.server.SUCCESS, listed]

    def on_create(self, conn, frame, request, entry):
        body = self.body(request, 3, entry)
        if body is None or not (isinstance(body[0], str) and isinstance(body[1], str)
                                and self.rows.valid(body[2], entry)):
            return failed(entry, "create body is not [name, desc, details]")
        with self.lock:
            self.next_id += 1
            self.templates[self.next_id] = {"name": body[0], "desc": body[1], "auto_merge": 0,
                                            "immutable": False, "details": body[2]}
            entry["template_id"] = self.next_id
            return [self.server.SUCCESS, self.next_id]

    def on_update(self, conn, frame, request, entry):
        body = self.body(request, 4, entry)
        if body is None or not (simserver.is_int(body[0]) and body[0] >= 0 and isinstance(body[1], str)
                                and body[2] in (0, 1) and self.rows.valid(body[3], entry)):
            return failed(entry, "update body is not [id, desc, 0 or 1, details]")
        with self.lock:
            template = self.templates.get(body[0])
            if template is None:
                return [self.server.FAILURE, NO_TEMPLATE]
            template.update(desc=body[1], auto_merge=body[2])
            if not template["immutable"]:
                template["details"] = body[3]
        return [self.server.SUCCESS]

    def on_delete(self, conn, frame, request, entry):
        body = self.body(request, 1, entry)
        if body is None or not (simserver.is_int(body[0]) and body[0] >= 0):
            return failed(entry, "delete body is not [id]")
        with self.lock:
            self.templates.pop(body[0], None)
        return [self.server.SUCCESS]

    def on_apply(self, conn, frame, request, entry):
        body = self.body(request, 3, entry)
        if body is None or not (simserver.is_int(body[0]) and int_list(body[1]) and int_list(body[2])):
            return failed(entry, "apply body is not [id, [IB ids], [user ids]]")
        if body[2] != sorted(set(body[2])):
            entry.setdefault("errors", []).append("user ids are not ascending and distinct")
        with self.lock:
            if body[0] not in self.templates:
                return [self.server.FAILURE, NO_TEMPLATE]
            took = [u for u in body[2] if u not in self.refused]
            self.changed.update(took)
        refused = [[u, self.refused[u]] for u in body[2] if u in self.refused]
        return [[self.server.SUCCESS, took], [self.server.FAILURE, refused]]

    def on_changed(self, conn, frame, request, entry):
        if self.body(request, 0, entry) is None:
            return [self.server.FAILURE, BAD_REQUEST]
        with self.lock:
            return [self.server.SUCCESS, sorted(self.changed)]
