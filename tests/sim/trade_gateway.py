#!/usr/bin/env python3
"""Simulated trade gateway: gateway authentication (9), heartbeat mode (13) and the trade heartbeat.

Commands are JSON requests [code, identifier, header, body] with the header
[investor id, session id, session key]; answers are [code, identifier, R] in a frame of the
request's type and flags.  The header of every command the gateway answers itself must name a
session the authentication server issued (--session-file, shared with auth_server.py) or the one
given with --investor-id, --session-id and --session-key; otherwise R = [10001, "会话无效"].  On a connection, commands
other than 9 are refused with [10001, "交易网关尚未认证"] until a gateway authentication passed,
and later headers must name the session that authenticated.

  9   gateway authentication, body {}: R = [10000], or [10001, --refuse-text] with --auth-answer refuse
  13  heartbeat mode, body {}: R = [10000], or [10001, --refuse-text] with --ping-answer refuse
  2001, 3001, 2044, 2203, 2219: order operations, answered by the order book (order_book.py),
        which pushes order returns (3003) and trade returns (3000) on the same connection
  2012, 2005, 2104: capital, positions and capital movements from the order book
        (order_queries.py); with --book-file the book's state is written there after every order
        operation, for the query server (query_server.py)
  any other code: [10001, "未知命令"], whatever its header (with --echo: the frame echoed)

--hold CODE records commands of that code and never answers them (with --close-after, the gateway
drops the link while they wait).  --deaf-after-orders N: from a connection's order operation
number N + 1 (2001, 3001, 2044, 2203, 2219) on, its frames are lost on the way: never handled nor
answered (the first recorded as "deaf", each as "unheard"), until the client ends the link.

Heartbeat: message type 3 whose payload is the JSON text [3, [investor id, session key]] as the
client's writer produced it (a line feed at its end) followed by one NUL byte; it is answered by
a frame of message type 4 (flags 0) that carries the received payload back (--heartbeat-reply).
Settlement statements (2069, 2070), the broadcast list (66003) and the commission and margin
templates (2015-2019, 2169, 2022-2024, 2026, 2027, 2165) are answered by gateway_settlement.py.
Account commands (2048, 2042, 2032, 2052, 2138) are relayed to the authentication server named by
--account-server (account_relay.py), which checks their session itself.  The reference queries of
the default route (7311, 7008, 7033, 7032) are answered from market_reference.py after the session
checks.  Other frames are JSON commands: they are recorded, echoed with --echo, and otherwise
answered [code, identifier, [10001, "未知命令"]].
The per-user fee queries (2171, 2167, 2020, 2029, 2201, and 2016 and 2027 with the body [user id])
are answered from gateway_rates.py; server notifications (pushes 10002-10006) are scripted with
gateway_notices.py; the trading-program service (4501-4520) is gateway_programs.py.
Strategies, their alerts and peaks (4001-4004, 4007, 4010, 4011, 4013, 4014) are kept by
gateway_strategies.py.
Prints "READY <port>".
"""

import collections
import threading
import time

import account_relay
import accounts
import frames
import gateway_notices
import gateway_programs
import gateway_rates
import gateway_settlement
import gateway_strategies
import order_book
import order_queries
import market_reference
import sessions
import simserver

GATEWAY_AUTH = 9
HEARTBEAT_MODE = 13
SESSION_INVALID = "会话无效"
NOT_AUTHENTICATED = "交易网关尚未认证"


class TradeGateway(simserver.JsonFrameServer):
    name = "trade_gateway"
    secret_paths = accounts.SECRET_PATHS  # of the relayed account commands

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("session")
        group.add_argument("--session-file", metavar="FILE",
                           help="sessions issued by the authentication server (its --session-file)")
        group.add_argument("--investor-id", type=int, help="investor id of a session known without the file")
        group.add_argument("--session-id", type=int, help="session id of that session (default: any)")
        group.add_argument("--session-key", help="session key of that session")
        group.add_argument("--session-key-file", metavar="FILE", help="read that session key from FILE")
        commands = parser.add_argument_group("commands")
        commands.add_argument("--auth-answer", choices=["pass", "refuse"], default="pass")
        commands.add_argument("--ping-answer", choices=["pass", "refuse"], default="pass")
        commands.add_argument("--refuse-text", default="交易网关拒绝请求", help="text of a refusal")
        commands.add_argument("--hold", type=int, action="append", default=[], metavar="CODE",
                              help="never answer commands of this code (repeatable)")
        commands.add_argument("--deaf-after-orders", type=int, metavar="N",
                              help="lose every frame of a connection from its order operation N + 1")
        group = parser.add_argument_group("heartbeat")
        group.add_argument("--heartbeat-reply", choices=["echo", "empty", "none"], default="echo",
                           help="payload of the type 4 answer: the heartbeat's own bytes, nothing, "
                                "or no answer at all")
        group.add_argument("--heartbeat-delay", type=float, default=0.0, metavar="MS",
                           help="wait this long before answering a heartbeat (shows in the latency)")
        account_relay.add_arguments(parser)
        gateway_settlement.add_arguments(parser)
        order_book.add_arguments(parser)
        gateway_rates.add_arguments(parser)
        gateway_notices.add_arguments(parser)
        gateway_programs.add_arguments(parser)
        gateway_strategies.add_arguments(parser)
        order_queries.add_arguments(parser)
        market_reference.add_arguments(parser)

    def __init__(self, args):
        super().__init__(args)
        self.session_key = simserver.read_secret(args.session_key, args.session_key_file)
        self.book = sessions.SessionBook(args.session_file)
        self.relayed = account_relay.handlers(self)
        self.handlers = {GATEWAY_AUTH: self.on_gateway_auth, HEARTBEAT_MODE: self.on_heartbeat_mode}
        self.handlers.update(gateway_settlement.handlers(self))
        self.handlers.update(self.relayed)
        self.orders = order_book.OrderBooks(args)
        self.capital_asked = collections.Counter()
        self.capital_lock = threading.Lock()
        self.handlers.update({code: self.on_order_command for code in order_book.CODES})
        self.handlers.update({code: self.on_account_query for code in order_queries.GATEWAY_CODES})
        self.write_book()
        reference = market_reference.ReferenceData(args, market_reference.GATEWAY_CODES)
        self.handlers.update(reference.handlers())
        self.handlers.update(gateway_rates.handlers(self, self.handlers))
        self.handlers.update(gateway_programs.handlers(self))
        self.handlers.update(gateway_strategies.handlers(self))
        self.notices = gateway_notices.Notices(self)

    def start_other_threads(self):
        self.notices.start()

    # -- sessions ----------------------------------------------------------------------------

    def known_sessions(self):
        known = self.book.issued()
        if self.session_key is not None:
            known.add((self.args.investor_id, self.args.session_id, self.session_key))
        return known

    def session_known(self, investor_id, session_id, session_key):
        for known_investor, known_session, known_key in self.known_sessions():
            if ((known_investor is None or known_investor == investor_id)
                    and (known_session is None or known_session == session_id)
                    and known_key == session_key):
                return True
        return False

    def check_request(self, conn, frame, request, entry):
        if request[0] not in self.handlers:
            return None  # unknown (or, with --echo, echoed as it came)
        if request[0] in self.relayed:
            return None  # the authentication server checks the session of what it answers
        header = request[2] if len(request) > 2 else None
        if not (isinstance(header, list) and len(header) == 3 and simserver.is_int(header[0])
                and simserver.is_int(header[1]) and isinstance(header[2], str)):
            entry["errors"] = ["header is not [investor id, session id, session key]"]
            return [self.FAILURE, SESSION_INVALID]
        session = tuple(header)
        entry["investor_id"], entry["session_id"] = header[0], header[1]
        if not self.session_known(*session):
            entry["errors"] = ["header names no issued session"]
            return [self.FAILURE, SESSION_INVALID]
        authenticated = conn.state.get("session")
        if request[0] != GATEWAY_AUTH:
            if authenticated is None:
                return [self.FAILURE, NOT_AUTHENTICATED]
            if authenticated != session:
                entry["errors"] = ["header names another session than the gateway authentication"]
                return [self.FAILURE, SESSION_INVALID]
        if request[0] in self.args.hold:
            entry["held"] = True
        return None

    # -- commands ----------------------------------------------------------------------------

    def check_empty_body(self, request, entry):
        if len(request) != 4 or request[3] != {}:
            entry["errors"] = ["body is not an empty object"]
            return False
        return True

    def on_gateway_auth(self, conn, frame, request, entry):
        if not self.check_empty_body(request, entry):
            return [self.FAILURE, "请求格式错误"]
        if self.args.auth_answer == "refuse":
            return self.result(entry, "refused", [self.FAILURE, self.args.refuse_text])
        conn.state["session"] = tuple(request[2])
        self.notices.joined(conn, frame)
        self.log("9 from connection %d: passed" % conn.number)
        return self.result(entry, "passed", [self.SUCCESS])

    def on_heartbeat_mode(self, conn, frame, request, entry):
        if not self.check_empty_body(request, entry):
            return [self.FAILURE, "请求格式错误"]
        if self.args.ping_answer == "refuse":
            return self.result(entry, "refused", [self.FAILURE, self.args.refuse_text])
        conn.state["server_heartbeat"] = True
        return self.result(entry, "passed", [self.SUCCESS])

    def on_order_command(self, conn, frame, request, entry):
        limit = self.args.deaf_after_orders
        if limit is not None:
            taken = conn.state.get("orders", 0)
            if taken >= limit:
                self.recorder.write("deaf", conn=conn.number, orders=taken)
                conn.state["deaf"] = True
                return None
            conn.state["orders"] = taken + 1
        result, pushes = self.orders.handle(request[0], request[3] if len(request) > 3 else None, entry)
        self.write_book()  # a held command changed the book all the same
        if entry.get("held"):
            return None
        first = request[0] == order_book.CANCEL_PENDING
        if not first:
            self.answer(conn, frame, request, result)
        delay = self.args.push_delay / 1000.0
        for code, members in pushes:
            if delay:
                time.sleep(delay)
                delay = 0
            self.reply(conn, self.dump([code, members]), frame.msg_type, frame)
        return result if first else None

    def handle_frame(self, conn, frame, plain, entry):
        if conn.state.get("deaf"):
            self.recorder.write("unheard", conn=conn.number)
            return
        super().handle_frame(conn, frame, plain, entry)

    def write_book(self):
        if self.args.book_file:
            order_queries.write_states(self.orders, self.args.book_file)

    def on_account_query(self, conn, frame, request, entry):
        body = request[3] if len(request) > 3 else None
        with self.capital_lock:
            results = order_queries.answers(request[0], body, lambda i: order_queries.state(self.orders, i),
                                            self.args, self.capital_asked)
        entry["answer"] = "pages" if len(results) > 1 else "refused" if results[0][0] == order_queries.FAILURE else "passed"
        for result in results[:-1]:
            self.answer(conn, frame, request, result)
        return results[-1]

    @staticmethod
    def result(entry, verdict, answer):
        """R to answer, or None for a command held unanswered."""
        entry["answer"] = verdict
        return None if entry.get("held") else answer

    # -- heartbeat ---------------------------------------------------------------------------

    def handle_special_frame(self, conn, frame, plain, entry):
        if frame.msg_type != frames.FRAME_HEARTBEAT:
            return False
        entry["heartbeat"] = self.check_heartbeat(plain)
        self.recorder.write("frame", **entry)
        mode = self.args.heartbeat_reply
        if mode != "none":
            if self.args.heartbeat_delay:
                time.sleep(self.args.heartbeat_delay / 1000.0)
            payload = plain if mode == "echo" else b""
            self.reply(conn, payload, frames.FRAME_HEARTBEAT_ACK, frame, flags=0)
        return True

    def check_heartbeat(self, plain):
        errors = []
        result = {"nul_terminated": plain.endswith(b"\x00"), "errors": errors}
        text = plain[:-1] if result["nul_terminated"] else plain
        result["line_feed"] = text.endswith(b"\n")
        if not result["nul_terminated"]:
            errors.append("payload does not end with a NUL byte")
        try:
            value = self.parse(plain)
        except (UnicodeDecodeError, ValueError, RecursionError) as exc:
            errors.append("not JSON: %s" % exc)
            result["ok"] = False
            return result
        shape_ok = (isinstance(value, list) and len(value) == 2 and value[0] == 3 and simserver.is_int(value[0])
                    and isinstance(value[1], list) and len(value[1]) == 2
                    and simserver.is_int(value[1][0]) and isinstance(value[1][1], str))
        if not shape_ok:
            errors.append("heartbeat is not [3, [investor id, session key]]")
        else:
            investor_id, session_key = value[1]
            result["investor_id"] = investor_id  # the session key is a secret: never recorded
            if self.args.investor_id is not None and investor_id != self.args.investor_id:
                errors.append("investor id %r, expected %r" % (investor_id, self.args.investor_id))
            if self.session_key is not None and session_key != self.session_key:
                errors.append("wrong session key")
            elif self.session_key is None and self.args.session_file and not any(
                    i == investor_id and k == session_key for i, _, k in self.book.issued()):
                errors.append("no issued session has this investor id and key")
        result["ok"] = not errors
        return result


if __name__ == "__main__":
    TradeGateway.main(__doc__.splitlines()[0])
