"""Reference data the simulated servers answer with: the instrument list (1005, authentication
server) and, on the trade gateway (the default route), trading days (7311), varieties (7008),
exchange time zones (7033) and trading signals (7032).

Answers on success are [10000, data] with data an array; --reference-fail CODE answers that code
[10001, "<code> 查询失败"] instead.  --reference FILE replaces the built-in data by a JSON object
{"1005": [...], "7311": [...], "7008": [...], "7033": [...], "7032": [...]} (missing keys keep the
built-in data).
"""

import json

# Instruments as the instrument list carries them.
INSTRUMENTS = [
    {"code": "rb2410", "id": 101, "sc_name": "螺纹钢2410", "price_tick": 1, "volume_multiple": 10,
     "dec_in_price": 0, "currency": "CNY", "exchange_id": "SHFE", "product_code": "RB",
     "status": "trading", "is_trading": 1, "delivery_year": 2024, "delivery_month": 10,
     "ctp_end_deliv_date": "20241021", "open_time": "09:00:00", "close_time": "15:00:00"},
    {"code": "ag2406", "id": 102, "price_tick": 0.5, "volume_multiple": 15, "currency": "CNY",
     "exchange_id": "SHFE", "status": "trading", "is_trading": 1, "delivery_month": 6},
    {"code": "cl2405", "id": 201, "price_tick": 1, "volume_multiple": 1000, "dec_in_price": 2,
     "currency": "USD", "exchange_id": "NYMEX", "product_code": "CL", "contract_month": "202405",
     "status": "trading", "is_trading": 1, "delivery_month": 4},
]
VARIETIES = [
    {"id": 1, "code": "RB", "name": "螺纹钢", "exchange_id": "SHFE", "price_tick": 1,
     "volume_multiple": 10, "dec_in_price": 0, "currency": "CNY", "product_class": 1},
    {"id": 2, "code": "ag", "name": "白银", "exchange_id": "SHFE", "price_tick": 1,
     "volume_multiple": 15, "dec_in_price": 0, "currency": "CNY", "product_class": 1},
    {"id": 3, "code": "CL", "name": "原油", "exchange_id": "NYMEX", "price_tick": 1,
     "volume_multiple": 1000, "dec_in_price": 2, "currency": "USD", "product_class": 2},
]
ZONES = [
    {"id": "SHFE", "name": "上海期货交易所", "timezone": "GMT+8", "calendar_id": 1},
    {"id": "NYMEX", "name": "纽约商业交易所", "timezone": "GMT-5", "calendar_id": 2},
]
# trading_day: seconds of the trading day's midnight UTC (2024-03-05 and 2024-03-04).
TRADING_DAYS = [
    {"instrument_id": "rb2410", "trading_day": 1709596800},
    {"instrument_id": "ag2406", "trading_day": 1709596800},
    {"instrument_id": "cl2405", "trading_day": 1709510400},
]
# [variety, [[seconds of the trading day's clock, kind], ...]]: kind 0 start, 1 end, 3 close;
# a negative time is the evening before.
SIGNALS = [
    ["rb", [[-10800, 0], [-3600, 1], [32400, 0], [36900, 1], [37800, 0], [41400, 1],
            [48600, 0], [54000, 3]]],
    ["ag", [[-10800, 0], [9000, 1], [32400, 0], [54000, 3]]],
]
DEFAULTS = {1005: INSTRUMENTS, 7311: TRADING_DAYS, 7008: VARIETIES, 7033: ZONES, 7032: SIGNALS}
GATEWAY_CODES = (7311, 7008, 7033, 7032)


def add_arguments(parser):
    group = parser.add_argument_group("reference data")
    group.add_argument("--reference", metavar="FILE", help="JSON object of reference data by code")
    group.add_argument("--reference-fail", type=int, action="append", default=[], metavar="CODE",
                       help="answer this reference query with a failure (repeatable)")


class ReferenceData:
    """The handlers of the reference queries a server answers."""

    def __init__(self, args, codes):
        self.fail = set(args.reference_fail)
        self.data = dict(DEFAULTS)
        if args.reference:
            with open(args.reference, encoding="utf-8") as handle:
                loaded = json.load(handle)
            for key, value in loaded.items():
                self.data[int(key)] = value
        self.codes = codes

    def handlers(self):
        return {code: self._handler(code) for code in self.codes}

    def _handler(self, code):
        def handle(conn, frame, request, entry):
            errors = []
            if not (isinstance(request[1], str) and request[1].isdigit()):
                errors.append("identifier %r is not decimal text" % (request[1],))
            if len(request) != 4 or request[3] != {}:
                errors.append("request is not [code, identifier, header, {}]")
            header = request[2] if len(request) > 2 else None
            if not (isinstance(header, list) and len(header) == 3):
                errors.append("header is not [investor id, session id, session key]")
            entry["errors"] = errors
            if code in self.fail:
                return [10001, "%d 查询失败" % code]
            return [10000, self.data[code]]
        return handle
