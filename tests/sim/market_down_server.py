#!/usr/bin/env python3
"""Simulated market download server: bar history and the tick download.

Requests are JSON arrays in the wire encoding (GBK, a trailing NUL tolerated), in clear frames;
every answer goes out in a frame of the request's type and flags.
  505    day bars       [505, GUID, [session id, investor id, session key, mac, disk serial],
                         [code, {"start_date": yyyymmdd, "end_date": yyyymmdd}]]
  504    minute bars    [504, GUID, (as 505), [code, range]] where range is by mode
                         0 {"start_date", "end_date"}: the trading days between
                         1 {"start_date", "offset": n}: n trading days from start_date on
                         2 {"start_date", "start_seq", "end_seq"}: the minutes between of one day
                         3 {"start_date"}: one trading day
         Both answer pages [code, GUID, [10003, items]] of at most --page-size bars and then the
         last answer [code, GUID, [10000, []]] (a refused request: [code, GUID, [10001, text]]).
  50011  continuous-contract day bars [50011, GUID, [investor id, session id, session key],
                         [code, {"start_date", "end_date"}]]
  50005  continuous-contract minute bars of one day [50005, GUID, (as 50011), [code, "yyyy-mm-dd"]]
         Both answer once, [code, GUID, items], the bar of an item under "dkline" (day) or "kline".
  50001  tick download of one day [50001, number, [investor id, password, mac, disk serial],
                         [code, "yyyymmdd"]]: parts [k, units] (k = 1, 2, ...) of the day's
         259200 units in four parts (none on a weekend), then [0, units of the day]. The password
         must be the one of --password-file; a wrong one (or a malformed request) is recorded as
         refused and the connection closes without an answer.

Bars come from history_bars.py (generated from the code and the day, or read from --bars FILE).
Switches: --page-size N; --endless-pages (505 and 504 repeat their pages and never send the last
answer; the tick download never completes); --drop-mid-page N (the N-th frame of an answer goes
out half-written and the connection closes); --slow MS (each answer starts MS late; --delay
delays every frame instead).
Prints "READY <port>".
"""

import itertools
import time

import history_bars
import simserver

DAY, MINUTE, CONT_DAY, CONT_MINUTE, DEALS = 505, 504, 50011, 50005, 50001
PAGE = 10003
DAY_UNITS = 259200
DEAL_PARTS = 4


class RequestError(Exception):
    pass


class Answer:
    """The frames of one answer, each a JSON value (the iterable may be endless)."""

    def __init__(self, frames_):
        self.frames = frames_


CLOSE = object()  # refused: the connection closes without an answer


class MarketDownServer(simserver.JsonFrameServer):
    name = "market_down"
    # The tick download's header carries the log-in password; the others the session key.
    secret_paths = {DEALS: ((2, 1),)}

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("market download")
        group.add_argument("--password", help="log-in password the tick download must carry (tests: a dummy)")
        group.add_argument("--password-file", metavar="FILE", help="read that password from FILE")
        group.add_argument("--bars", metavar="FILE", help="JSON bars that replace the generated ones (see history_bars.py)")
        group.add_argument("--first-day", default="20240102", metavar="YYYYMMDD", help="first day of the history")
        group.add_argument("--last-day", default="20241231", metavar="YYYYMMDD", help="last day of the history")
        group.add_argument("--night-codes", default="", metavar="CODES",
                           help="comma-separated codes whose minute bars open with the night session 21:00-02:30")
        group.add_argument("--page-size", type=int, default=100, metavar="N", help="bars per page (at least 1)")
        group.add_argument("--endless-pages", action="store_true", help="never send the last page")
        group.add_argument("--drop-mid-page", type=int, metavar="N",
                           help="close the connection in the middle of the N-th frame of an answer")
        group.add_argument("--slow", type=float, default=0.0, metavar="MS", help="start each answer MS late")

    def __init__(self, args):
        super().__init__(args)
        if args.page_size < 1:
            raise ValueError("--page-size must be at least 1")
        self.password = simserver.read_secret(args.password, args.password_file)
        self.history = history_bars.History(args.first_day, args.last_day, args.bars,
                                            [c for c in args.night_codes.split(",") if c])
        self.handlers = {DAY: self.on_day, MINUTE: self.on_minute, CONT_DAY: self.on_continuous,
                         CONT_MINUTE: self.on_continuous, DEALS: self.on_deals}

    # -- requests ----------------------------------------------------------------------------

    @staticmethod
    def body_of(request, header_size, errors):
        """(code, what) of [code, id, header, [code, what]]; shape faults go to errors."""
        if len(request) != 4:
            raise RequestError("request has %d elements, expected 4" % len(request))
        header, body = request[2], request[3]
        if not (isinstance(header, list) and len(header) == header_size):
            errors.append("header is not an array of %d" % header_size)
        if not (isinstance(body, list) and len(body) == 2 and isinstance(body[0], str) and body[0]):
            raise RequestError("body is not [code, range]")
        return body[0], body[1]

    @staticmethod
    def day_field(what, name):
        day = history_bars.parse_day(what.get(name)) if isinstance(what, dict) else None
        if day is None or not isinstance(what.get(name), int):
            raise RequestError("%s is not a yyyymmdd number" % name)
        return day

    def minute_range(self, code, what):
        """The minute items a 504 range asks for, and its mode."""
        if not isinstance(what, dict):
            raise RequestError("range is not an object")
        start = self.day_field(what, "start_date")
        keys = set(what)
        if keys == {"start_date", "end_date"}:
            return 0, self.history.minute_items(code, start, self.day_field(what, "end_date"))
        if keys == {"start_date", "offset"}:
            if not simserver.is_int(what["offset"]):
                raise RequestError("offset is not an integer")
            days = self.history.days_from(start, what["offset"])
            return 1, self.history.minute_items(code, days[0], days[-1]) if days else []
        if keys == {"start_date", "start_seq", "end_seq"}:
            first, last = what["start_seq"], what["end_seq"]
            if not (simserver.is_int(first) and simserver.is_int(last) and 0 <= first <= last < 24 * 60):
                raise RequestError("start_seq..end_seq is not a range of minutes of the day")
            return 2, self.history.minute_items(code, start, start, first, last)
        if keys == {"start_date"}:
            return 3, self.history.minute_items(code, start, start)
        raise RequestError("range keys %s fit no mode" % sorted(keys))

    def on_day(self, conn, frame, request, entry):
        return self.paged(conn, frame, request, entry, lambda code, what: self.history.day_items(
            code, self.day_field(what, "start_date"), self.day_field(what, "end_date")))

    def on_minute(self, conn, frame, request, entry):
        def items(code, what):
            mode, found = self.minute_range(code, what)
            entry["mode"] = mode
            return found
        return self.paged(conn, frame, request, entry, items)

    def paged(self, conn, frame, request, entry, items_of):
        """The pages of a day or minute query."""
        errors = entry.setdefault("errors", [])
        try:
            code, what = self.body_of(request, 5, errors)
            items = items_of(code, what)
        except RequestError as exc:
            errors.append(str(exc))
        if errors:
            return [self.FAILURE, "请求格式错误"]
        size = self.args.page_size
        pages = [[request[0], request[1], [PAGE, items[k:k + size]]] for k in range(0, len(items), size)]
        entry.update(bars=len(items), pages=len(pages), endless=self.args.endless_pages)
        if self.args.endless_pages:
            return Answer(itertools.cycle(pages or [[request[0], request[1], [PAGE, []]]]))
        return Answer(pages + [[request[0], request[1], [self.SUCCESS, []]]])

    def on_continuous(self, conn, frame, request, entry):
        errors = entry.setdefault("errors", [])
        minute = request[0] == CONT_MINUTE
        try:
            code, what = self.body_of(request, 3, errors)
            if minute:
                day = history_bars.parse_dashed(what)
                if day is None:
                    raise RequestError("day is not a yyyy-mm-dd text")
                items = self.history.minute_items(code, day, day)
            else:
                items = self.history.day_items(code, self.day_field(what, "start_date"),
                                               self.day_field(what, "end_date"))
        except RequestError as exc:
            errors.append(str(exc))
        if errors:
            return []  # the answer has no status: a refused request finds no bars
        if not minute:
            items = [{"trading_day": i.get("trading_day"), "dkline": i.get("kline")} for i in items]
        entry["bars"] = len(items)
        return Answer([[request[0], request[1], items]])

    def on_deals(self, conn, frame, request, entry):
        errors = entry.setdefault("errors", [])
        header = request[2] if len(request) > 2 else None
        try:
            code, date = self.body_of(request, 4, errors)
            day = history_bars.parse_day(date) if isinstance(date, str) else None
            if day is None:
                raise RequestError("date is not a yyyymmdd text")
        except RequestError as exc:
            errors.append(str(exc))
        if not simserver.is_int(request[1]):
            errors.append("request number is not an integer")
        password_ok = bool(self.password) and isinstance(header, list) and len(header) > 1 \
            and header[1] == self.password
        entry["password_ok"] = password_ok
        if errors or not password_ok:
            entry["refused"] = True
            return CLOSE
        units = DAY_UNITS if self.history.trading_days(day, day) else 0
        parts = [units // DEAL_PARTS] * DEAL_PARTS if units else []
        entry["units"] = units
        if self.args.endless_pages:
            return Answer([k, part] for k, part in enumerate(itertools.cycle(parts or [0]), 1))
        return Answer([[k, part] for k, part in enumerate(parts, 1)] + [[0, units]])

    # -- answers -----------------------------------------------------------------------------

    def answer(self, conn, frame, request, result):
        if result is CLOSE:
            self.close(conn)
            return
        if not isinstance(result, Answer):
            super().answer(conn, frame, request, result)
            return
        if self.args.slow:
            time.sleep(self.args.slow / 1000.0)
        for number, value in enumerate(result.frames, 1):
            if not self.send_page(conn, frame, value, number):
                return

    def send_page(self, conn, frame, value, number):
        """Sends the number-th frame of an answer; False once the connection is gone."""
        if conn.closed or conn.write_failed:
            return False
        if self.args.drop_mid_page == number:
            data = self.codec.frame(self.dump(value), frame.msg_type, self.reply_flags(frame))
            self.recorder.write("drop", conn=conn.number, page=number, sent=len(data) // 2, of=len(data))
            try:
                conn.sock.sendall(data[:len(data) // 2])
            except OSError:
                pass
            self.close(conn)
            return False
        self.reply(conn, self.dump(value), frame.msg_type, frame)
        return not (conn.closed or conn.write_failed)


if __name__ == "__main__":
    MarketDownServer.main(__doc__.splitlines()[0])
