"""The simulated gateway's order book: one book per investor that answers order operations and
produces the order returns (push 3003) and trade returns (push 3000) they cause.

Commands (request body -> answer R):
  2001  open or close order {offset_flag 1|2, initiator, instrument_id, direction, hedge_flag,
        pos_type, vol_total_original, request_id, order_type 0|6, price, entry_order_ref,
        entry_trade_ref, legs...}, or a new conditional order (with cond_order_type): [10000]
  3001  account action [4 clear | 5 cancel all | 7 reverse, [initiator, instrument_id, direction,
        null, null, hedge_flag, request_id, pos_type]]: [10000]
  2044  cancel one order [initiator, instrument_id, "order id"], the order named by the gateway's
        id or by the client's request id, else the conditional order named by its request id
        (removed, its return pushed as cancelled): [10000], or [10001, reason]
  2203  edit of the legs of a position (cond_type 7) or an order (cond_type 8 with id), or change
        of a conditional order (cond_order_type with id; it keeps its request id): [10000], or
        [10001, reason]
  2219  cancel pending orders [order id, ...]: [[10000, [[request id, investor], ...]],
        [10001 | 10000, [[order id, investor, reason], ...]]]
Every refusal is [10001, text]; with --refuse CODE[=TEXT] a code is always refused.

Exchanges: a product trades on a domestic exchange (SHFE, DCE, CFFEX, CZCE, VMARKET) or another.
Domestic positions are lots (contract numbers) kept by instrument, side, today or yesterday and
hedge flag; an order opens lots or closes named lots of one of them (its entry contracts). On
other exchanges the side of an instrument is netted: a buy first closes short lots, the rest opens
long lots; a close order (offset_flag 2) closes lots of the side it names.

A push is [code, {...}] with the members the client reads (initiator, request_id, id or order_id,
order_status, offset_flag, instrument_id, direction, hedge_flag, pos_type, product_id,
dec_in_price, order_type, price, currency, vol_traded, vol_total_original, timestamp,
entry_contracts [[contract number, volume], ...], contract_no, margin, commission (cents),
reason, order_source, legs ...). Order ids are 64-bit (from --first-order-id); prices are the
request's fixed-point integers, unbounded.

An order of an earlier run rests in the book from the start with --resting-order.

Fill switches: --fill now (default; --fill-pieces N trade returns per order), never (pending),
partial (--fill-lots N lots, then pending), cancel (reported, then cancelled by the exchange);
--push-delay MS holds an operation's pushes.
"""

import itertools
import threading
import time

SUCCESS = 10000
FAILURE = 10001

ORDER, ACTION, CANCEL, EDIT, CANCEL_PENDING = 2001, 3001, 2044, 2203, 2219
CODES = (ORDER, ACTION, CANCEL, EDIT, CANCEL_PENDING)
ORDER_RTN, TRADE_RTN = 3003, 3000

OPEN, CLOSE, CLEAR, CANCEL_ALL, REVERSE = 1, 2, 4, 5, 7
REPORTED, PENDING, PART_TRADED, TRADED, CANCELLED = 1, 2, 4, 5, 6
FAILED, PROCESSING, DONE = 7, 8, 9
LIVE = (REPORTED, PENDING, PART_TRADED)
SRC_USER, SRC_ACTION = 1, 3

DOMESTIC = {"SHFE", "DCE", "CFFEX", "CZCE", "VMARKET"}
# product -> (exchange, multiplier, price decimals, currency)
PRODUCTS = {
    "rb": ("SHFE", 10, 0, "CNY"), "cu": ("SHFE", 5, 0, "CNY"), "m": ("DCE", 10, 0, "CNY"),
    "if": ("CFFEX", 300, 1, "CNY"), "sr": ("CZCE", 10, 0, "CNY"),
    "cl": ("NYMEX", 1000, 2, "USD"), "gc": ("COMEX", 100, 1, "USD"), "hsi": ("HKEX", 50, 0, "HKD"),
}
LEG_KEYS = ("cond_type", "stop_type", "up_level", "up_price", "down_level", "down_price")
COND_KEYS = ("cond_order_type", "scheduled_time", "cond_order_stop", "cond_order_price")


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def add_arguments(parser):
    group = parser.add_argument_group("order book")
    group.add_argument("--refuse", action="append", default=[], metavar="CODE[=TEXT]",
                       help="refuse every command of this code (2001, 3001, 2044, 2203, 2219)")
    group.add_argument("--fill", choices=["now", "never", "partial", "cancel"], default="now")
    group.add_argument("--fill-pieces", type=int, default=1, metavar="N",
                       help="--fill now: trade returns per order")
    group.add_argument("--fill-lots", type=int, default=1, metavar="N", help="--fill partial: lots filled")
    group.add_argument("--push-delay", type=float, default=0.0, metavar="MS",
                       help="wait this long before an operation's pushes")
    group.add_argument("--market-price", type=int, default=3500,
                       help="fill price of market orders on an instrument without fills")
    group.add_argument("--commission-per-lot", type=int, default=500, metavar="CENTS")
    group.add_argument("--margin-rate", type=float, default=0.1)
    group.add_argument("--first-order-id", type=int, default=(1 << 33) + 1)
    group.add_argument("--exchange", action="append", default=[], metavar="PRODUCT=EXCHANGE[:MULT[:DEC[:CUR]]]",
                       help="add or change a product")
    group.add_argument("--position", action="append", default=[],
                       metavar="INVESTOR:INSTRUMENT:DIRECTION:today|yesterday:VOLUME:PRICE",
                       help="a lot held from the start (repeatable)")
    group.add_argument("--resting-order", action="append", default=[],
                       metavar="INVESTOR:REQUEST_ID:INSTRUMENT:DIRECTION:VOLUME:PRICE[:TRADED]",
                       help="an open order an earlier run placed, pending from the start with TRADED "
                            "lots filled (repeatable)")


class Refused(Exception):
    """A command the book refuses: R = [10001, text]."""


class Lot:
    def __init__(self, contract_no, instrument, direction, yesterday, hedge, volume, price, order_id,
                 margin, commission, opened):
        self.contract_no, self.instrument, self.direction = contract_no, instrument, direction
        self.yesterday, self.hedge, self.volume, self.frozen = yesterday, hedge, volume, 0
        self.price, self.order_id, self.margin, self.commission = price, order_id, margin, commission
        self.opened = opened


class Order:
    def __init__(self, book, body, order_id, source=SRC_USER):
        self.investor = book.investor
        self.id = order_id
        self.request_id = body["request_id"]
        self.offset_flag = body["offset_flag"]
        self.instrument = body["instrument_id"]
        self.direction = body["direction"]
        self.hedge = body["hedge_flag"]
        self.pos_type = body["pos_type"]
        self.volume = body["vol_total_original"]
        self.order_type = body.get("order_type", 0)
        self.price = body.get("price", 0) if self.order_type != 6 else 0
        self.entry_order_ref = body.get("entry_order_ref")
        self.entry_trade_ref = body.get("entry_trade_ref")
        self.legs = {k: body[k] for k in LEG_KEYS if k in body and body.get("cond_type") == 8}
        self.source = source
        self.traded = 0
        self.status = REPORTED
        self.frozen = []  # [lot, volume] closed by this order and not yet filled
        self.created = int(time.time())


class Book:
    """One investor's orders, lots, fills, position legs and conditional orders."""

    def __init__(self, investor):
        self.investor = investor
        self.orders = {}      # order id -> Order
        self.lots = []        # open lots, oldest first
        self.trades = []      # fill pushes, in order
        self.legs = {}        # (instrument, direction, hedge, pos_type) -> leg members
        self.conditions = {}  # id -> conditional order members
        self.gains = {}       # contract number of a closing fill -> profit of the lots it closed (cents)


class OrderBooks:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.books = {}
        self.products = dict(PRODUCTS)
        for spec in args.exchange:
            product, _, rest = spec.partition("=")
            fields = rest.split(":")
            old = self.products.get(product.lower(), ("", 1, 0, "CNY"))
            self.products[product.lower()] = (
                fields[0], int(fields[1]) if len(fields) > 1 else old[1],
                int(fields[2]) if len(fields) > 2 else old[2], fields[3] if len(fields) > 3 else old[3])
        self.refusals = {}
        for spec in args.refuse:
            code, _, text = spec.partition("=")
            self.refusals[int(code)] = text or "交易网关拒绝请求"
        self.order_ids = itertools.count(args.first_order_id)
        self.numbers = itertools.count(1)
        self.last_price = {}
        for spec in args.position:
            investor, instrument, direction, day, volume, price = spec.split(":")
            book = self.book(int(investor))
            book.lots.append(Lot(self.contract_no(), instrument, int(direction), day == "yesterday", 1,
                                 int(volume), int(price), 0, self.margin(instrument, int(price), int(volume)),
                                 0, int(time.time())))
        for spec in args.resting_order:
            fields = spec.split(":")
            investor, request_id, instrument, direction, volume, price = fields[:6]
            body = {"request_id": request_id, "offset_flag": OPEN, "instrument_id": instrument,
                    "direction": int(direction), "hedge_flag": 1, "pos_type": 2,
                    "vol_total_original": int(volume), "order_type": 0, "price": int(price)}
            book = self.book(int(investor))
            order = Order(book, body, next(self.order_ids))
            order.traded = int(fields[6]) if len(fields) > 6 else 0
            order.status = PART_TRADED if order.traded else PENDING
            book.orders[order.id] = order

    # -- facts -------------------------------------------------------------------------------

    def book(self, investor):
        if investor not in self.books:
            self.books[investor] = Book(investor)
        return self.books[investor]

    def product(self, instrument):
        letters = ""
        for c in instrument:
            if not c.isalpha():
                break
            letters += c
        return self.products.get(letters.lower(), ("SHFE", 10, 0, "CNY"))

    def product_id(self, instrument):
        return "".join(itertools.takewhile(str.isalpha, instrument))

    def domestic(self, instrument):
        return self.product(instrument)[0] in DOMESTIC

    def margin(self, instrument, price, volume):
        _, multiplier, decimals, _ = self.product(instrument)
        return int(round(price * multiplier * volume * self.args.margin_rate * 100 / 10 ** decimals))

    def contract_no(self):
        return "C%06d" % next(self.numbers)

    # -- entry point -------------------------------------------------------------------------

    def handle(self, code, body, entry):
        """(R, pushes) of one command; pushes are [code, members] to send after the answer, but for
        a cancellation of pending orders (2219), whose cancellations reach the client before the
        answer that lists them."""
        with self.lock:
            if code in self.refusals:
                entry["answer"] = "refused"
                return [FAILURE, self.refusals[code]], []
            pushes = []
            try:
                handler = {ORDER: self.on_order, ACTION: self.on_action, CANCEL: self.on_cancel,
                           EDIT: self.on_edit, CANCEL_PENDING: self.on_cancel_pending}[code]
                result = handler(body, pushes)
            except Refused as refusal:
                entry["answer"] = "refused"
                entry.setdefault("errors", [])
                return [FAILURE, str(refusal)], []
            except (KeyError, TypeError, ValueError, IndexError) as exc:
                entry["answer"] = "refused"
                entry["errors"] = ["malformed body: %r" % (exc,)]
                return [FAILURE, "请求格式错误"], []
            entry["answer"] = "passed"
            entry["pushes"] = [[c, dict(m)] for c, m in pushes]
            return result, pushes

    # -- checks ------------------------------------------------------------------------------

    @staticmethod
    def need(body, key, check, what):
        if key not in body or not check(body[key]):
            raise Refused("请求格式错误: %s 应为%s" % (key, what))
        return body[key]

    def check_order(self, body):
        if not isinstance(body, dict):
            raise Refused("请求格式错误: 报单应为对象")
        self.need(body, "initiator", lambda v: is_int(v) and v >= 0, "用户号")
        self.need(body, "instrument_id", lambda v: isinstance(v, str) and v, "合约")
        self.need(body, "direction", lambda v: v in (0, 1) and is_int(v), "0或1")
        self.need(body, "hedge_flag", lambda v: v in (1, 3) and is_int(v), "1或3")
        self.need(body, "pos_type", lambda v: v in (1, 2) and is_int(v), "1或2")
        self.need(body, "vol_total_original", lambda v: is_int(v) and v > 0, "正整数")
        self.need(body, "request_id", lambda v: isinstance(v, str) and v, "请求号")
        order_type = self.need(body, "order_type", lambda v: v in (0, 6) and is_int(v), "0或6")
        if order_type == 0:
            self.need(body, "price", is_int, "整数价格")
        self.need(body, "offset_flag", lambda v: v in (1, 2) and is_int(v), "1或2")

    # -- orders ------------------------------------------------------------------------------

    def on_order(self, body, pushes):
        if isinstance(body, dict) and "cond_order_type" in body:
            return self.new_condition(body, pushes)
        self.check_order(body)
        book = self.book(body["initiator"])
        order = Order(book, body, next(self.order_ids))
        self.place(book, order, pushes)
        return [SUCCESS]

    def place(self, book, order, pushes, fill=None):
        closing = order.offset_flag == CLOSE or not self.domestic(order.instrument)
        if closing:
            self.freeze(book, order)
        book.orders[order.id] = order
        pushes.append(self.order_return(order, REPORTED, contracts=order.frozen))
        mode = fill or self.args.fill
        if mode == "now":
            self.fill(book, order, order.volume, pushes, max(1, self.args.fill_pieces))
        elif mode == "partial":
            order.status = PENDING
            pushes.append(self.order_return(order, PENDING))
            self.fill(book, order, min(self.args.fill_lots, order.volume), pushes, 1)
        elif mode == "cancel":
            order.status = PENDING
            pushes.append(self.order_return(order, PENDING))
            self.cancel(order, pushes, "交易所撤单")
        else:
            order.status = PENDING
            pushes.append(self.order_return(order, PENDING))

    def closable_lots(self, book, order):
        """The lots an order may close, oldest first."""
        if self.domestic(order.instrument):
            lots = [lot for lot in book.lots if lot.instrument == order.instrument
                    and lot.direction == order.direction and lot.yesterday == (order.pos_type == 1)
                    and lot.hedge == order.hedge]
        else:
            side = order.direction if order.offset_flag == CLOSE else 1 - order.direction
            lots = [lot for lot in book.lots if lot.instrument == order.instrument and lot.direction == side]
        if is_int(order.entry_order_ref):
            lots = [lot for lot in lots if lot.order_id == order.entry_order_ref]
        elif isinstance(order.entry_trade_ref, str) and order.entry_trade_ref:
            lots = [lot for lot in lots if lot.contract_no == order.entry_trade_ref]
        return lots

    def freeze(self, book, order):
        """Holds the lots a closing order takes: all of its volume for a close order, what the
        opposite side holds for a netting order."""
        want = order.volume
        for lot in self.closable_lots(book, order):
            take = min(want, lot.volume - lot.frozen)
            if take > 0:
                lot.frozen += take
                order.frozen.append([lot, take])
                want -= take
        if want > 0 and order.offset_flag == CLOSE:
            for lot, take in order.frozen:
                lot.frozen -= take
            order.frozen = []
            raise Refused("可平仓位不足")

    def fill(self, book, order, volume, pushes, pieces):
        price = order.price if order.order_type != 6 else self.last_price.get(order.instrument,
                                                                               self.args.market_price)
        sizes = [volume // pieces + (1 if i < volume % pieces else 0) for i in range(pieces)]
        for size in (s for s in sizes if s > 0):
            closed = []
            rest = size
            while rest > 0 and order.frozen:
                lot, take = order.frozen[0]
                part = min(rest, take)
                closed.append([lot, part])
                rest -= part
                if part == take:
                    order.frozen.pop(0)
                else:
                    order.frozen[0][1] -= part
            margin, commission = 0, self.args.commission_per_lot * size
            gain = sum(self.gain(lot, price, part) for lot, part in closed)
            for lot, part in closed:
                share = lot.margin * part // lot.volume if lot.volume else 0
                lot.volume -= part
                lot.frozen -= part
                lot.margin -= share
                margin += share
                if lot.volume == 0:
                    book.lots.remove(lot)
            contract_no = self.contract_no()
            if closed:
                book.gains[contract_no] = gain
            if rest > 0:
                opened = self.margin(order.instrument, price, rest)
                margin += opened
                book.lots.append(Lot(contract_no, order.instrument, order.direction, False, order.hedge, rest,
                                     price, order.id, opened, self.args.commission_per_lot * rest,
                                     int(time.time())))
            order.traded += size
            order.status = TRADED if order.traded >= order.volume else PART_TRADED
            self.last_price[order.instrument] = price
            trade = self.trade_return(order, size, price, contract_no, margin, commission,
                                      [[lot.contract_no, part] for lot, part in closed])
            book.trades.append(trade)
            pushes.append(trade)
            pushes.append(self.order_return(order, order.status))

    def gain(self, lot, price, volume):
        """Profit in cents of closing volume of lot at price, rounded half away from zero."""
        _, multiplier, decimals, _ = self.product(lot.instrument)
        sign = 1 if lot.direction == 1 else -1
        num = (price - lot.price) * sign * multiplier * volume * 100
        whole, rest = divmod(abs(num), 10 ** decimals)
        if 2 * rest >= 10 ** decimals:
            whole += 1
        return whole if num >= 0 else -whole

    def cancel(self, order, pushes, reason):
        released = [[lot.contract_no, take] for lot, take in order.frozen]
        for lot, take in order.frozen:
            lot.frozen -= take
        order.frozen = []
        order.status = CANCELLED
        pushes.append(self.order_return(order, CANCELLED, reason=reason, contracts_plain=released))

    # -- pushes ------------------------------------------------------------------------------

    def members(self, order):
        _, _, decimals, currency = self.product(order.instrument)
        members = {
            "initiator": order.investor, "request_id": order.request_id, "offset_flag": order.offset_flag,
            "instrument_id": order.instrument, "direction": order.direction, "hedge_flag": order.hedge,
            "pos_type": order.pos_type, "product_id": self.product_id(order.instrument),
            "dec_in_price": decimals, "order_type": order.order_type, "price": order.price,
            "currency": currency, "vol_total_original": order.volume, "timestamp": int(time.time()),
            "initiator_id": order.investor, "order_source": order.source,
            "order_source_initiator": order.investor,
        }
        if is_int(order.entry_order_ref):
            members["entry_order_ref"] = order.entry_order_ref
        if isinstance(order.entry_trade_ref, str):
            members["entry_trade_ref"] = order.entry_trade_ref
        members.update(order.legs)
        return members

    def order_return(self, order, status, reason=None, contracts=None, contracts_plain=None):
        members = self.members(order)
        members.update({"id": order.id, "order_status": status, "vol_traded": order.traded})
        if contracts:
            members["entry_contracts"] = [[lot.contract_no, take] for lot, take in contracts]
        if contracts_plain:
            members["entry_contracts"] = contracts_plain
        if reason is not None:
            members["reason"] = reason
        return [ORDER_RTN, members]

    def trade_return(self, order, volume, price, contract_no, margin, commission, contracts):
        members = self.members(order)
        members.update({"order_id": order.id, "order_status": order.status, "vol_traded": volume,
                        "price": price, "contract_no": contract_no, "margin": margin,
                        "commission": commission})
        if contracts:
            members["entry_contracts"] = contracts
        return [TRADE_RTN, members]

    # -- account actions ---------------------------------------------------------------------

    def on_action(self, body, pushes):
        if not (isinstance(body, list) and len(body) == 2 and body[0] in (CLEAR, CANCEL_ALL, REVERSE)
                and isinstance(body[1], list) and len(body[1]) == 8):
            raise Refused("请求格式错误: 应为[动作, [8项]]")
        op, fields = body
        investor, instrument, direction, _, _, hedge, request_id, pos_type = fields
        if not (is_int(investor) and isinstance(request_id, str) and request_id):
            raise Refused("请求格式错误: 缺少用户号或请求号")
        book = self.book(investor)
        head = {"initiator": investor, "request_id": request_id, "offset_flag": op,
                "timestamp": int(time.time()), "order_source": SRC_USER}
        if op == REVERSE:
            head.update({"instrument_id": instrument, "direction": direction, "hedge_flag": hedge,
                         "pos_type": pos_type})
        pushes.append([ORDER_RTN, dict(head, order_status=PROCESSING)])
        if op in (CLEAR, CANCEL_ALL):
            for order in list(book.orders.values()):
                if order.status in LIVE:
                    self.cancel(order, pushes, "全撤单")
        status, reason = DONE, None
        if op == CLEAR:
            for key in sorted({(l.instrument, l.direction, l.yesterday, l.hedge) for l in book.lots}):
                self.close_all(book, key, pushes)
        elif op == REVERSE:
            key = (instrument, direction, pos_type == 1, hedge)
            volume = self.close_all(book, key, pushes)
            if volume == 0:
                status, reason = FAILED, "没有可反手的持仓"
            else:
                self.place(book, self.action_order(book, instrument, 1 - direction, hedge, OPEN, volume),
                           pushes, fill="now")
        done = dict(head, order_status=status)
        if reason:
            done["reason"] = reason
        pushes.append([ORDER_RTN, done])
        return [SUCCESS]

    def action_order(self, book, instrument, direction, hedge, offset_flag, volume, yesterday=False):
        body = {"request_id": "act-%d" % next(self.numbers), "offset_flag": offset_flag,
                "instrument_id": instrument, "direction": direction, "hedge_flag": hedge,
                "pos_type": 1 if yesterday else 2, "vol_total_original": volume, "order_type": 6}
        return Order(book, body, next(self.order_ids), source=SRC_ACTION)

    def close_all(self, book, key, pushes):
        instrument, direction, yesterday, hedge = key
        volume = sum(l.volume - l.frozen for l in book.lots if (l.instrument, l.direction, l.yesterday, l.hedge) == key)
        if volume > 0:
            self.place(book, self.action_order(book, instrument, direction, hedge, CLOSE, volume, yesterday),
                       pushes, fill="now")
        return volume

    # -- cancellations -----------------------------------------------------------------------

    def find_order(self, order_id):
        for book in self.books.values():
            if order_id in book.orders:
                return book, book.orders[order_id]
        return None, None

    def on_cancel(self, body, pushes):
        if not (isinstance(body, list) and len(body) == 3 and is_int(body[0]) and isinstance(body[2], str)):
            raise Refused("请求格式错误: 应为[用户号, 合约, 单号]")
        book = self.book(body[0])
        order = book.orders.get(int(body[2])) if body[2].isdigit() else None
        if order is None:
            # The client cancels by the request id it gave the order.
            order = next((o for o in book.orders.values() if o.request_id == body[2]), None)
        if order is None:
            return self.cancel_condition(book, body[2], pushes)
        if order.status not in LIVE:
            raise Refused("委托已完成, 无法撤单")
        self.cancel(order, pushes, "已撤单")
        return [SUCCESS]

    def cancel_condition(self, book, request_id, pushes):
        """Removes the conditional order with that request id and pushes its cancelled return."""
        found = next((c for c in book.conditions.values() if str(c.get("request_id")) == request_id), None)
        if found is None:
            raise Refused("委托不存在")
        del book.conditions[found["id"]]
        push = self.condition_return(book, found)
        push[1]["order_status"] = CANCELLED
        pushes.append(push)
        return [SUCCESS]

    def on_cancel_pending(self, body, pushes):
        if not (isinstance(body, list) and all(is_int(i) for i in body)):
            raise Refused("请求格式错误: 应为单号数组")
        done, failed = [], []
        for order_id in body:
            book, order = self.find_order(order_id)
            if order is None:
                failed.append([order_id, 0, "委托不存在"])
            elif order.status not in LIVE:
                failed.append([order_id, book.investor, "委托已完成"])
            else:
                self.cancel(order, pushes, "已撤单")
                request_id = int(order.request_id) if order.request_id.isdigit() else order.request_id
                done.append([request_id, book.investor])
        return [[SUCCESS, done], [FAILURE if failed else SUCCESS, failed]]

    # -- legs and conditional orders ---------------------------------------------------------

    def new_condition(self, body, pushes):
        self.check_order(body)
        if body["cond_order_type"] not in (1, 2):
            raise Refused("请求格式错误: cond_order_type 应为1或2")
        book = self.book(body["initiator"])
        condition = dict(body, id=next(self.order_ids))
        book.conditions[condition["id"]] = condition
        pushes.append(self.condition_return(book, condition))
        return [SUCCESS]

    def condition_return(self, book, condition):
        members = {k: condition[k] for k in condition if k in COND_KEYS or k in LEG_KEYS or k in (
            "request_id", "offset_flag", "instrument_id", "direction", "hedge_flag", "pos_type",
            "order_type", "price", "vol_total_original")}
        members.update({"initiator": book.investor, "id": condition["id"], "order_status": PENDING,
                        "vol_traded": 0, "timestamp": int(time.time())})
        return [ORDER_RTN, members]

    def on_edit(self, body, pushes):
        if not isinstance(body, dict) or not is_int(body.get("initiator")):
            raise Refused("请求格式错误: 缺少用户号")
        book = self.book(body["initiator"])
        if "cond_order_type" in body:
            condition = book.conditions.get(body.get("id"))
            if condition is None:
                raise Refused("条件单不存在")
            for key in ("up_level", "down_level"):
                if body.get(key) is False:
                    for leg_key in LEG_KEYS:
                        if leg_key.startswith(key[:key.index("_")]):
                            condition.pop(leg_key, None)
            # The conditional order keeps its request id: the change request has one of its own.
            condition.update({k: v for k, v in body.items() if v is not False and k != "request_id"})
            pushes.append(self.condition_return(book, condition))
            return [SUCCESS]
        if body.get("cond_type") == 8:
            order = book.orders.get(body.get("id"))
            if order is None:
                raise Refused("委托不存在")
            self.edit_legs(order.legs, body)
            order.legs["cond_type"] = 8
            pushes.append(self.order_return(order, order.status))
            return [SUCCESS]
        key = (body.get("instrument_id"), body.get("direction"), body.get("hedge_flag"), body.get("pos_type"))
        legs = book.legs.setdefault(key, {})
        self.edit_legs(legs, body)
        members = {"initiator": book.investor, "instrument_id": key[0], "direction": key[1],
                   "hedge_flag": key[2], "pos_type": key[3], "cond_type": 7, "timestamp": int(time.time()),
                   "vol_traded": 0, "vol_total_original": 0}
        if legs:
            members.update(legs)
            members["order_status"] = PENDING
        else:
            del book.legs[key]
            members["order_status"] = CANCELLED
        pushes.append([ORDER_RTN, members])
        return [SUCCESS]

    @staticmethod
    def edit_legs(legs, body):
        for side in ("up", "down"):
            if body.get(side + "_level") is False:
                legs.pop(side + "_level", None)
                legs.pop(side + "_price", None)
            elif side + "_level" in body:
                legs[side + "_level"] = body[side + "_level"]
                legs[side + "_price"] = body.get(side + "_price")
        if "stop_type" in body:
            legs["stop_type"] = body["stop_type"]
        if not any(k in legs for k in ("up_level", "down_level")):
            legs.clear()

    # -- state, for queries ------------------------------------------------------------------

    def snapshot(self, investor):
        """The investor's orders, lots and fills as plain values."""
        with self.lock:
            book = self.book(investor)
            return {
                "orders": [{"id": o.id, "request_id": o.request_id, "status": o.status, "traded": o.traded,
                            "volume": o.volume, "offset_flag": o.offset_flag, "instrument_id": o.instrument}
                           for o in book.orders.values()],
                "lots": [{"contract_no": l.contract_no, "instrument_id": l.instrument, "direction": l.direction,
                          "yesterday": l.yesterday, "hedge_flag": l.hedge, "volume": l.volume,
                          "frozen": l.frozen, "price": l.price, "order_id": l.order_id} for l in book.lots],
                "trades": [dict(t[1]) for t in book.trades],
            }
