"""The trade gateway's trading-program service (commands 4501-4520).

Requests are [code, identifier, header, body]; answers R = [status, data]: 10000 passed (of a
paged answer: its last piece), 10003 a further piece follows, 10001 refused with a reason text,
10004 (trades only) nothing to list.  A body of the wrong shape is refused [10001, "请求格式错误"]
and recorded as an error.

  4501 add            [file, program text]          -> the stored program (object)
  4502 delete         [program id]
  4503 modify         [program id, file, text]      -> the stored program (object)
  4504 live instance  [program id, value]           -> instance id
  4505 halt, 4509 pause, 4510 resume   [instance id]
  4506 program list   ["all"] or [author id]        -> [summary, ...] in pages
  4507 instance list  [{"uid": user id}]            -> [instance, ...] in pages (instances of
                                                       programs of that author)
  4508 sandbox        [program id, value, {"init_cash"}]                         -> instance id
  4518 backtest       [program id, value, {"init_cash", "start_date", "end_date"
                                           (, "init_instrument")}]               -> instance id
  4511 instance code  [instance id]                 -> the program text
  4512 trades         {"ptrader_instance_id": id}   -> [trade, ...] in pages, or [10004]
  4513 report         {"ptrader_instance_id": id}   -> report object
  4514 templates      {}                            -> [{"file", "note"}, ...]
  4515 template code  [file]                        -> [header object, text]
  4516 log            [instance id, text]           -> the log's pieces, one answer each
  4517 program code   [program id]                  -> [header object, text]
  4519 rules          [program id, value]           -> [rule, ...]
  4520 rules          [instance id, value]          -> [rule, ...]

A stored program keeps the text as sent; the answers read its header lines (Lua strings up to the
marker line) into "author", "name", "desc", "invokedAt", "runInterval", "logLevel".  The author id
of a program is the investor id of the session that added it.  Instance ids are "inst-1",
"inst-2", ... in creation order.  Lists go in pages of --program-page-size items.

--program-data FILE (JSON) replaces the canned templates, trades, reports, logs and roll-over
rules: {"templates": [{"file", "note", "text"}], "trades": {instance id or "*": [trade, ...]},
"reports": {...: report}, "logs": {...: [piece, ...]}, "rules": {program or instance id or "*":
[rule, ...]}}.  --program-refuse CODE[=TEXT] refuses every command of that code.
"""

import json
import re
import time

import simserver

CODES = tuple(range(4501, 4521))
MORE = 10003
NO_DATA = 10004
MALFORMED = "请求格式错误"
NO_PROGRAM = "交易程序不存在"
NO_INSTANCE = "实例不存在"
NO_TEMPLATE = "模版不存在"
MARKER = "-- 406EB1FD85CBED4BBFD448620B33CB8F                       --"
BANNER = "-- ====================================================== --"

CANNED = {
    "templates": [
        {"file": "ma_cross.lua", "note": "双均线", "text": "\n".join([
            BANNER, "--", BANNER, 'Trader.author     = "模版"', 'Trader.name       = "双均线"',
            'Trader.desc       = "均线交叉"', "Trader.runInterval= 60", "", "", MARKER,
            "function OnBar()\nend\n"])},
        {"file": "breakout.lua", "note": "突破", "text": "function OnTick()\nend\n"},
    ],
    "trades": {"*": [
        {"trade_no": "T1", "instrument_id": "rb2410", "offset_flag": 0, "direction": 1, "volume": 2,
         "price": 36500, "trade_time": 1717400000},
        {"trade_no": "T2", "instrument_id": "rb2410", "offset_flag": 1, "direction": 0, "volume": 2,
         "price": -1, "trade_time": 1717403600},
        {"trade_no": "T3", "instrument_id": "ag2412", "offset_flag": 0, "direction": 0, "volume": 1,
         "price": 6000000000, "trade_time": 4000000000},
    ]},
    "reports": {"*": {"init_cash": 1000000.0, "profit_count": 3, "loss_count": 1,
                      "profit_sum": 5200.5, "loss_sum": -800.25, "profit": 4400.25,
                      "commission": 35.5, "max_cont_profit_count": 2, "max_cont_loss_count": 1,
                      "max_drawdown_rate": 0.125, "max_drawdown_at": 1717401000}},
    "logs": {"*": ["09:00 start\n09:01 buy", "\n09:02 sell", "\n09:03 end"]},
    "rules": {"*": [
        {"start_day": "20240101", "end_day": "20240415", "expired_at": "20240415",
         "instrument_code": "rb2405", "product_code": "rb"},
        {"start_day": "20240416", "end_day": "20240915", "expired_at": "20240915",
         "instrument_code": "rb2410", "product_code": "rb"},
    ]},
}

HEADER_LINE = re.compile(r'^Trader\.(author|name|desc|invokedAt) *= *"((?:[^"\\]|\\.)*)"$')
NUMBER_LINE = re.compile(r"^Trader\.(runInterval|logLevel) *= *(-?\d+)$")
LUA_ESCAPES = {"n": "\n", "r": "\r", "\\": "\\", '"': '"', "t": "\t"}


def add_arguments(parser):
    group = parser.add_argument_group("trading programs")
    group.add_argument("--program-data", metavar="FILE",
                       help="templates, trades, reports, logs and roll-over rules (JSON)")
    group.add_argument("--program-page-size", type=int, default=2, metavar="N",
                       help="items per page of the program, instance and trade lists")
    group.add_argument("--program-refuse", action="append", default=[], metavar="CODE[=TEXT]",
                       help="refuse every command of that code (repeatable)")


def lua_unescape(text):
    return re.sub(r"\\(.)", lambda m: LUA_ESCAPES.get(m.group(1), m.group(1)), text)


def read_header(text):
    """The header fields of a program text: the lines before the marker line."""
    fields = {}
    lines = text.split("\n")
    if MARKER not in lines:
        return fields
    for line in lines[:lines.index(MARKER)]:
        match = HEADER_LINE.match(line)
        if match:
            fields[match.group(1)] = lua_unescape(match.group(2))
            continue
        match = NUMBER_LINE.match(line)
        if match:
            fields[match.group(1)] = int(match.group(2))
    return fields


def is_id(value):
    return simserver.is_int(value) and value >= 0


class ProgramService:
    def __init__(self, server):
        self.server = server
        self.args = server.args
        self.data = dict(CANNED)
        if self.args.program_data:
            with open(self.args.program_data, encoding="utf-8") as handle:
                self.data.update(json.load(handle))
        self.refused = {}
        for item in self.args.program_refuse:
            code, _, text = item.partition("=")
            self.refused[int(code)] = text or "交易程序服务拒绝请求"
        self.programs = {}   # id -> program
        self.instances = {}  # id -> instance
        self.next_program = 1
        self.next_instance = 1
        self.table = {4501: self.add, 4502: self.delete, 4503: self.modify, 4504: self.live,
                      4505: self.control, 4506: self.list_programs, 4507: self.list_instances,
                      4508: self.sandbox, 4509: self.control, 4510: self.control,
                      4511: self.instance_code, 4512: self.trades, 4513: self.report,
                      4514: self.templates, 4515: self.template_code, 4516: self.log_pieces,
                      4517: self.program_code, 4518: self.backtest, 4519: self.rules,
                      4520: self.rules}

    def handlers(self):
        return {code: self.handle for code in CODES}

    # -- dispatch ----------------------------------------------------------------------------

    def handle(self, conn, frame, request, entry):
        code = request[0]
        body = request[3] if len(request) > 3 else None
        if code in self.refused:
            entry["answer"] = "refused"
            return self.last(entry, [self.server.FAILURE, self.refused[code]])
        investor = request[2][0]
        try:
            results = self.table[code](code, body, investor)
        except ValueError as exc:
            entry["errors"] = ["body: %s" % exc]
            return self.last(entry, [self.server.FAILURE, MALFORMED])
        entry["answer"] = "pages" if len(results) > 1 else "answered"
        if entry.get("held"):
            return None
        for result in results[:-1]:
            self.server.answer(conn, frame, request, result)
        return results[-1]

    @staticmethod
    def last(entry, result):
        return None if entry.get("held") else result

    def pages(self, items):
        size = max(1, self.args.program_page_size)
        chunks = [items[i:i + size] for i in range(0, len(items), size)] or [[]]
        return [[MORE, chunk] for chunk in chunks[:-1]] + [[self.server.SUCCESS, chunks[-1]]]

    def fail(self, text):
        return [[self.server.FAILURE, text]]

    def passed(self, data=None):
        return [[self.server.SUCCESS] if data is None else [self.server.SUCCESS, data]]

    @staticmethod
    def shape(ok, what):
        if not ok:
            raise ValueError("not %s" % what)

    def canned(self, kind, key):
        table = self.data.get(kind, {})
        return table.get(str(key), table.get("*"))

    # -- programs ----------------------------------------------------------------------------

    def stored(self, program):
        out = {k: program[k] for k in ("id", "author_id", "file", "created_at", "updated_at")}
        out.update({k: program["header"].get(k, "") for k in ("author", "name", "desc", "invokedAt")})
        for key in ("runInterval", "logLevel"):
            if key in program["header"]:
                out[key] = program["header"][key]
        out["body"] = program["text"]
        return out

    @staticmethod
    def summary(program):
        out = {k: program[k] for k in ("id", "author_id", "file", "created_at", "updated_at")}
        out.update({k: program["header"].get(k, "") for k in ("author", "name", "desc")})
        return out

    @staticmethod
    def header_object(header):
        out = {"Trader." + k: header.get(k, "") for k in ("author", "name", "desc", "invokedAt")}
        for key in ("runInterval", "logLevel"):
            if key in header:
                out["Trader." + key] = header[key]
        return out

    def add(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 2 and all(isinstance(v, str) for v in body),
                   "[file, text]")
        now = int(time.time())
        program = {"id": self.next_program, "author_id": investor, "file": body[0], "text": body[1],
                   "header": read_header(body[1]), "created_at": now, "updated_at": now}
        self.next_program += 1
        self.programs[program["id"]] = program
        return self.passed(self.stored(program))

    def delete(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 1 and is_id(body[0]), "[program id]")
        if self.programs.pop(body[0], None) is None:
            return self.fail(NO_PROGRAM)
        return self.passed()

    def modify(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 3 and is_id(body[0])
                   and isinstance(body[1], str) and isinstance(body[2], str), "[program id, file, text]")
        program = self.programs.get(body[0])
        if program is None:
            return self.fail(NO_PROGRAM)
        program.update({"file": body[1], "text": body[2], "header": read_header(body[2]),
                        "updated_at": int(time.time())})
        return self.passed(self.stored(program))

    def list_programs(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 1 and (body[0] == "all" or simserver.is_int(body[0])),
                   '["all"] or [filter number]')
        chosen = [p for _, p in sorted(self.programs.items())
                  if body[0] == "all" or p["author_id"] == body[0]]
        return self.pages([self.summary(p) for p in chosen])

    def program_code(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 1 and is_id(body[0]), "[program id]")
        program = self.programs.get(body[0])
        if program is None:
            return self.fail(NO_PROGRAM)
        return self.passed([self.header_object(program["header"]), program["text"]])

    def templates(self, code, body, investor):
        self.shape(body == {}, "an empty object")
        return self.passed([{"file": t["file"], "note": t["note"]} for t in self.data["templates"]])

    def template_code(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 1 and isinstance(body[0], str), "[file]")
        for template in self.data["templates"]:
            if template["file"] == body[0]:
                return self.passed([self.header_object(read_header(template["text"])), template["text"]])
        return self.fail(NO_TEMPLATE)

    # -- instances ---------------------------------------------------------------------------

    def start(self, body, investor, sandbox, what, keys):
        self.shape(isinstance(body, list) and len(body) == (2 if keys is None else 3) and is_id(body[0])
                   and simserver.is_int(body[1]), what)
        if keys is not None:
            start = body[2]
            self.shape(isinstance(start, dict) and simserver.is_int(start.get("init_cash"))
                       and keys[0] <= set(start) <= keys[1]
                       and all(isinstance(start[k], str) for k in start if k != "init_cash"), what)
        program = self.programs.get(body[0])
        if program is None:
            return self.fail(NO_PROGRAM)
        now = int(time.time())
        instance = {"id": "inst-%d" % self.next_instance, "trader_id": program["id"],
                    "name": program["header"].get("name", ""), "desc": program["header"].get("desc", ""),
                    "applied_to": investor, "applied_by": program["author_id"], "revision": "r1",
                    "status": 1, "sandbox": 1 if sandbox else 0, "created_at": now, "updated_at": now,
                    "launched_at": now, "value": body[1]}
        self.next_instance += 1
        self.instances[instance["id"]] = instance
        return self.passed(instance["id"])

    def live(self, code, body, investor):
        return self.start(body, investor, False, "[program id, value]", None)

    def sandbox(self, code, body, investor):
        return self.start(body, investor, True, "[program id, value, {init_cash}]",
                          ({"init_cash"}, {"init_cash"}))

    def backtest(self, code, body, investor):
        required = {"init_cash", "start_date", "end_date"}
        return self.start(body, investor, True, "[program id, value, {init_cash, dates}]",
                          (required, required | {"init_instrument"}))

    def instance_of(self, body):
        self.shape(isinstance(body, list) and len(body) >= 1 and isinstance(body[0], str), "[instance id, ...]")
        return self.instances.get(body[0])

    def control(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 1, "[instance id]")
        instance = self.instance_of(body)
        if instance is None:
            return self.fail(NO_INSTANCE)
        instance["status"] = {4505: 0, 4509: 2, 4510: 1}[code]
        return self.passed()

    def list_instances(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 1 and isinstance(body[0], dict)
                   and simserver.is_int(body[0].get("uid")), '[{"uid": user id}]')
        chosen = [i for _, i in sorted(self.instances.items()) if i["applied_by"] == body[0]["uid"]]
        return self.pages([{k: v for k, v in i.items() if k != "value"} for i in chosen])

    def instance_code(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 1, "[instance id]")
        instance = self.instance_of(body)
        program = self.programs.get(instance["trader_id"]) if instance else None
        if program is None:
            return self.fail(NO_INSTANCE)
        return self.passed(program["text"])

    def by_instance_object(self, body):
        self.shape(isinstance(body, dict) and set(body) == {"ptrader_instance_id"}
                   and isinstance(body["ptrader_instance_id"], str), '{"ptrader_instance_id": id}')
        return self.instances.get(body["ptrader_instance_id"])

    def trades(self, code, body, investor):
        instance = self.by_instance_object(body)
        if instance is None:
            return self.fail(NO_INSTANCE)
        trades = self.canned("trades", instance["id"]) or []
        return self.pages(trades) if trades else [[NO_DATA]]

    def report(self, code, body, investor):
        instance = self.by_instance_object(body)
        if instance is None:
            return self.fail(NO_INSTANCE)
        return self.passed(self.canned("reports", instance["id"]) or {})

    def log_pieces(self, code, body, investor):
        self.shape(isinstance(body, list) and len(body) == 2 and isinstance(body[1], str), "[instance id, text]")
        instance = self.instance_of(body)
        if instance is None:
            return self.fail(NO_INSTANCE)
        pieces = self.canned("logs", instance["id"]) or [""]
        return [[MORE, p] for p in pieces[:-1]] + [[self.server.SUCCESS, pieces[-1]]]

    def rules(self, code, body, investor):
        if code == 4519:
            self.shape(isinstance(body, list) and len(body) == 2 and is_id(body[0])
                       and simserver.is_int(body[1]), "[program id, value]")
            if body[0] not in self.programs:
                return self.fail(NO_PROGRAM)
        else:
            self.shape(isinstance(body, list) and len(body) == 2 and simserver.is_int(body[1]),
                       "[instance id, value]")
            if self.instance_of(body) is None:
                return self.fail(NO_INSTANCE)
        return self.passed(self.canned("rules", body[0]) or [])


def handlers(server):
    """The program service's codes for a JsonFrameServer (the trade gateway)."""
    return ProgramService(server).handlers()
