"""The trade gateway's strategies: kept per user exactly as received, with their alerts and the
peaks of trailing strategies.

Requests are [code, identifier, header, body]; R is the answer's third element.

  4001  a user's strategies, body [uid]: R = [10000, [[sid, descriptor, rules], ...]] in sid order
  4002  create, body [descriptor, rules]: kept under a new sid for descriptor "uid";
        R = [10000, sid]
  4003  modify, body [sid, descriptor, rules]: R = [10000], or [10001, "策略不存在"]
  4004  delete, body [sid]: R = [10000], or [10001, "策略不存在"]
  4007  peak of a trailing strategy, body [uid, instrument, direction, aim, position type] with the
        strategy's local id (a text) or an order id (an integer) as a sixth item:
        R = [10000, [price, time]] from the seeded peaks, or [10001, "无峰值信息"]
  4010  set an alert, body [{"strategy_id", "uid", "delta", "bubble_text", "sound_file"}]:
        R = [10000]
  4011  delete an alert, body [strategy id]: R = [10000, strategy id], or [10001, "预警不存在"]
  4013  an alert, body [strategy id]: R = [10000, the alert object], or [10001, "预警不存在"]
  4014  the user's special strategy, body [uid]: R = [10000, [sid, descriptor, rules]], the
        user's strategy with the highest sid among those whose "usr_def" is not 1, or
        [10001, "无特殊策略"]

A body of another shape is refused [10001, "请求格式错误"] and recorded as an error. Each
answered command records "strategy": what it did.

--strategy-seed FILE: a JSON object {"strategies": [[sid, descriptor, rules], ...],
"peaks": [[uid, instrument, direction, aim, position type, id or null, price, time], ...],
"alerts": [alert object, ...]}; seeded strategies (system ones, "usr_def" 0, included) are
kept as given, and new sids count on from the highest.
--strategy-script CODE=VERDICT,...: the first commands of that code get these verdicts in turn,
"pass", "refuse" ([10001, --strategy-refuse-text], nothing changes) or "hold" (never answered);
the ones after them pass. Repeatable.
"""

import json
import threading

import simserver

CODES = (4001, 4002, 4003, 4004, 4007, 4010, 4011, 4013, 4014)
MALFORMED = "请求格式错误"
NO_STRATEGY = "策略不存在"
NO_PEAK = "无峰值信息"
NO_ALERT = "预警不存在"
NO_SPECIAL = "无特殊策略"
ALERT_KEYS = ("strategy_id", "uid", "delta", "bubble_text", "sound_file")


def add_arguments(parser):
    group = parser.add_argument_group("strategies")
    group.add_argument("--strategy-seed", metavar="FILE",
                       help='strategies, peaks and alerts kept from the start (JSON, see the module)')
    group.add_argument("--strategy-script", action="append", default=[], metavar="CODE=VERDICT,...",
                       help="verdicts (pass, refuse, hold) of the first commands of a strategy code")
    group.add_argument("--strategy-refuse-text", default="策略请求被拒绝", help="text of a scripted refusal")


def handlers(server):
    store = Strategies(server)
    return {code: store.handle for code in CODES}


def parse_scripts(lines):
    scripts = {}
    for line in lines:
        code, _, verdicts = line.partition("=")
        steps = [v.strip() for v in verdicts.split(",") if v.strip()]
        if not code.strip().isdigit() or any(v not in ("pass", "refuse", "hold") for v in steps):
            raise SystemExit("--strategy-script wants CODE=pass|refuse|hold,...: %r" % line)
        scripts.setdefault(int(code), []).extend(steps)
    return scripts


def peak_key(body):
    """(uid, instrument, direction, aim, position type, id text or "") of a 4007 body, or None."""
    if not (isinstance(body, list) and len(body) in (5, 6) and simserver.is_int(body[0])
            and isinstance(body[1], str) and all(simserver.is_int(v) for v in body[2:5])):
        return None
    last = body[5] if len(body) == 6 else None
    if last is not None and not (isinstance(last, str) or simserver.is_int(last)):
        return None
    return tuple(body[:5]) + ("" if last is None else str(last),)


class Strategies:
    def __init__(self, server):
        self.server = server
        self.lock = threading.Lock()
        self.items = {}   # sid -> [descriptor, rules]
        self.alerts = {}  # strategy id -> alert object
        self.peaks = {}   # peak_key -> [price, time]
        self.scripts = parse_scripts(server.args.strategy_script)
        if server.args.strategy_seed:
            with open(server.args.strategy_seed, "r", encoding="utf-8") as handle:
                self.seed(json.load(handle))
        self.next_sid = max(self.items, default=0) + 1

    def seed(self, seed):
        for sid, descriptor, rules in seed.get("strategies", []):
            self.items[sid] = [descriptor, rules]
        for row in seed.get("peaks", []):
            self.peaks[peak_key(row[:5] + ([] if row[5] is None else [row[5]]))] = row[6:8]
        for alert in seed.get("alerts", []):
            self.alerts[alert["strategy_id"]] = alert

    def verdict(self, code):
        steps = self.scripts.get(code)
        return steps.pop(0) if steps else "pass"

    def handle(self, conn, frame, request, entry):
        code = request[0]
        body = request[3] if len(request) > 3 else None
        with self.lock:
            verdict = self.verdict(code)
            if verdict == "hold" or entry.get("held"):
                entry["strategy"] = "held"
                return None
            if verdict == "refuse":
                entry["strategy"] = "refused"
                return [self.server.FAILURE, self.server.args.strategy_refuse_text]
            result = getattr(self, "on_%d" % code)(body, entry)
        if result is None:
            entry["errors"] = ["body of %d has another shape" % code]
            return [self.server.FAILURE, MALFORMED]
        return result

    def ok(self, *data):
        return [self.server.SUCCESS, *data]

    def fail(self, text):
        return [self.server.FAILURE, text]

    def user_items(self, uid):
        return [[sid] + self.items[sid] for sid in sorted(self.items)
                if isinstance(self.items[sid][0], dict) and self.items[sid][0].get("uid") == uid]

    @staticmethod
    def one_int(body):
        return body[0] if isinstance(body, list) and len(body) == 1 and simserver.is_int(body[0]) else None

    def on_4001(self, body, entry):
        uid = self.one_int(body)
        if uid is None:
            return None
        items = self.user_items(uid)
        entry["strategy"] = "listed %d" % len(items)
        return self.ok(items)

    def on_4002(self, body, entry):
        if not (isinstance(body, list) and len(body) == 2 and isinstance(body[0], dict)
                and simserver.is_int(body[0].get("uid")) and isinstance(body[1], list)):
            return None
        sid = self.next_sid
        self.next_sid += 1
        self.items[sid] = [body[0], body[1]]
        entry["strategy"] = "created %d" % sid
        return self.ok(sid)

    def on_4003(self, body, entry):
        if not (isinstance(body, list) and len(body) == 3 and simserver.is_int(body[0])
                and isinstance(body[1], dict) and isinstance(body[2], list)):
            return None
        if body[0] not in self.items:
            entry["strategy"] = "modify of unknown %d" % body[0]
            return self.fail(NO_STRATEGY)
        self.items[body[0]] = [body[1], body[2]]
        entry["strategy"] = "modified %d" % body[0]
        return self.ok()

    def on_4004(self, body, entry):
        sid = self.one_int(body)
        if sid is None:
            return None
        if self.items.pop(sid, None) is None:
            entry["strategy"] = "delete of unknown %d" % sid
            return self.fail(NO_STRATEGY)
        entry["strategy"] = "deleted %d" % sid
        return self.ok()

    def on_4007(self, body, entry):
        key = peak_key(body)
        if key is None:
            return None
        peak = self.peaks.get(key)
        entry["strategy"] = "peak" if peak else "no peak"
        return self.ok(list(peak)) if peak else self.fail(NO_PEAK)

    def on_4010(self, body, entry):
        alert = body[0] if isinstance(body, list) and len(body) == 1 else None
        if not (isinstance(alert, dict) and all(k in alert for k in ALERT_KEYS)
                and simserver.is_int(alert["strategy_id"])):
            return None
        self.alerts[alert["strategy_id"]] = alert
        entry["strategy"] = "alert set %d" % alert["strategy_id"]
        return self.ok()

    def on_4011(self, body, entry):
        sid = self.one_int(body)
        if sid is None:
            return None
        if self.alerts.pop(sid, None) is None:
            return self.fail(NO_ALERT)
        entry["strategy"] = "alert deleted %d" % sid
        return self.ok(sid)

    def on_4013(self, body, entry):
        sid = self.one_int(body)
        if sid is None:
            return None
        alert = self.alerts.get(sid)
        return self.ok(alert) if alert is not None else self.fail(NO_ALERT)

    def on_4014(self, body, entry):
        uid = self.one_int(body)
        if uid is None:
            return None
        special = [item for item in self.user_items(uid) if item[1].get("usr_def") != 1]
        if not special:
            return self.fail(NO_SPECIAL)
        entry["strategy"] = "special %d" % special[-1][0]
        return self.ok(special[-1])
