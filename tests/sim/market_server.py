#!/usr/bin/env python3
"""Simulated market server: one address that is both a market server and a real-time server, as
the market log-in lists them.

On its TCP port it answers, in broker frames:
  type 511  the subscribed-instrument query [identifier, [session id, investor id, session key], {}]
            (JSON in the wire encoding, a trailing NUL tolerated; no command code) with
            [identifier, [10000, instruments]] in a frame of type 511; --subscribed FILE replaces
            the instruments (a JSON array), --refuse 511 answers [identifier, [10001, text]]
  type 507  the recent-ticks query [identifier, [session id, investor id, session key], [code, count]]
            with [identifier, [10000, ticks]] (recent_ticks.py: the last count ticks of the code,
            at most 5000), --refuse 507 answers [identifier, [10001, text]]
  type 10   the speed test's ping and the real-time ping, as realtime_server.py
  9, 110..113  the real-time log-in and subscriptions, as realtime_server.py (UDP too)

--push-trade-date CODES@TIME (codes separated by commas) precedes each subscribed-instrument answer
with the server notice [10002, [7036, [[codes...], TIME]]] (the trading-day change) in a frame of
type 10002.

--latency MS delays every answer of a connection by MS (the ping rounds and the queries), so that
several servers can stand at set distances.  A server that "never answers" is --silent-after 0;
one that refuses connections is a port nobody listens on.
Prints "READY <tcp-port> <udp-port>".
"""

import json
import time

import market_reference
import realtime_server
import recent_ticks
import simserver

SUBSCRIBED_TYPE = 511
RECENT_TYPE = 507
NOTICE_CODE = 10002
TRADE_DATE_PUSH = 7036


class MarketServer(realtime_server.RealtimeServer):
    name = "market"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("market server")
        group.add_argument("--latency", type=float, default=0.0, metavar="MS",
                           help="delay every answer by MS milliseconds")
        group.add_argument("--push-trade-date", metavar="CODES@TIME",
                           help="push the trading-day change before each subscribed-instrument answer")
        group.add_argument("--subscribed", metavar="FILE",
                           help="JSON array of instruments the subscribed-instrument query answers")

    def __init__(self, args):
        super().__init__(args)
        # The first answer must not pay for loading the codec: the latency is what is asked for.
        json.loads(json.dumps(["0", [0, 0, ""], {}]).encode(args.encoding).decode(args.encoding))
        self.subscribed = market_reference.INSTRUMENTS[:2]
        if args.subscribed:
            with open(args.subscribed, encoding="utf-8") as handle:
                self.subscribed = json.load(handle)

    def handle_frame(self, conn, frame, plain, entry):
        if self.args.latency:
            time.sleep(self.args.latency / 1000.0)
        if frame.msg_type == RECENT_TYPE:
            self.on_recent(conn, plain, entry)
            return
        if frame.msg_type != SUBSCRIBED_TYPE:
            super().handle_frame(conn, frame, plain, entry)
            return
        errors = []
        entry.update(transport="tcp", code=SUBSCRIBED_TYPE, name="SUBSCRIBED", errors=errors)
        request = self.parse_request(plain, entry, errors)
        if not (isinstance(request, list) and len(request) == 3 and isinstance(request[0], str)
                and request[0].isdigit() and request[2] == {}):
            errors.append("request is not [identifier, S, {}]")
        else:
            self.check_session(request[1], errors)
        session = self.tcp_session(conn)
        verdict = self.decide(session)
        entry["answered"] = verdict is not None
        self.recorder.write("request", **entry)
        if verdict is None or not isinstance(request, list) or not request:
            return
        if SUBSCRIBED_TYPE in self.args.refuse or errors:
            result = [realtime_server.FAILURE, self.args.refuse_text if not errors else "请求格式错误"]
        else:
            result = [realtime_server.SUCCESS, self.subscribed]
        if self.args.push_trade_date:
            codes, _, when = self.args.push_trade_date.partition("@")
            notice = [NOTICE_CODE, [TRADE_DATE_PUSH, [codes.split(","), int(when)]]]
            body = json.dumps(notice, ensure_ascii=False, separators=(",", ":"))
            self.reply(conn, body.encode(self.args.encoding), NOTICE_CODE, flags=self.args.reply_flags or 0)
        body = json.dumps([request[0], result], ensure_ascii=False, separators=(",", ":"))
        self.reply(conn, body.encode(self.args.encoding), SUBSCRIBED_TYPE, flags=self.args.reply_flags or 0)

    def parse_request(self, plain, entry, errors):
        """The JSON request of a query frame; its session key stays out of the record."""
        try:
            request = json.loads(plain.rstrip(b"\x00").decode(self.args.encoding))
        except (UnicodeDecodeError, ValueError, RecursionError) as exc:
            errors.append("not JSON: %s" % exc)
            request = None
        shown = json.loads(json.dumps(request))
        if isinstance(shown, list) and len(shown) > 1 and isinstance(shown[1], list) and len(shown[1]) > 2:
            shown[1][2] = "<redacted>"
        entry["json"] = shown
        return request

    def on_recent(self, conn, plain, entry):
        errors = []
        entry.update(transport="tcp", code=RECENT_TYPE, name="RECENT", errors=errors)
        request = self.parse_request(plain, entry, errors)
        body = request[2] if isinstance(request, list) and len(request) == 3 else None
        if not (isinstance(request, list) and len(request) == 3 and isinstance(request[0], str)
                and request[0].isdigit()):
            errors.append("request is not [identifier, S, [code, count]]")
        else:
            self.check_session(request[1], errors)
        if not (isinstance(body, list) and len(body) == 2 and isinstance(body[0], str) and body[0]
                and simserver.is_int(body[1])):
            errors.append("body is not [code, count]")
        verdict = self.decide(self.tcp_session(conn))
        entry["answered"] = verdict is not None and isinstance(request, list) and bool(request)
        self.recorder.write("request", **entry)
        if not entry["answered"]:
            return
        if RECENT_TYPE in self.args.refuse or errors:
            result = [realtime_server.FAILURE, self.args.refuse_text if not errors else "请求格式错误"]
        else:
            result = [realtime_server.SUCCESS, recent_ticks.ticks(body[0], body[1])]
        answer = json.dumps([request[0], result], ensure_ascii=False, separators=(",", ":"))
        self.reply(conn, answer.encode(self.args.encoding), RECENT_TYPE, flags=self.args.reply_flags or 0)


if __name__ == "__main__":
    MarketServer.main(__doc__.splitlines()[0])
