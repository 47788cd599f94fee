#!/usr/bin/env python3
"""Simulated query server: the statement query (9506, gateway_settlement.py) in answer parts, and
the detailed position query 2195, the order query 2013 and the fill query 2041 in pages, from the
order book's state that the trade gateway writes to --book-file (order_queries.py).

Requests are [code, identifier, header, body] with the header [investor id, session id, session
key]; the header must name a session the authentication server issued (--session-file), else
R = [10001, "会话无效"].  Other codes: [10001, "未知命令"].  Prints "READY <port>".

--gate CODE (repeatable) with --gate-file FILE: an account query of that code is answered from the
book as it is when the query comes, but only once FILE exists; meanwhile the connection goes on
reading (a test makes a reload's answers older than the returns that come before them).  Such
queries are recorded with "gated": true, before any answer of theirs goes out.
"""

import os
import threading
import time

import gateway_settlement
import order_queries
import sessions
import simserver

SESSION_INVALID = "会话无效"


class QueryServer(simserver.JsonFrameServer):
    name = "query_server"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        parser.add_argument("--session-file", metavar="FILE",
                            help="sessions issued by the authentication server (its --session-file)")
        parser.add_argument("--gate", type=int, action="append", default=[], metavar="CODE",
                            help="answer queries of CODE only once --gate-file exists (repeatable)")
        parser.add_argument("--gate-file", metavar="FILE", help="the file that opens the gate")
        gateway_settlement.add_arguments(parser)
        order_queries.add_arguments(parser)

    def __init__(self, args):
        super().__init__(args)
        self.book = sessions.SessionBook(args.session_file)
        self.handlers = gateway_settlement.query_handlers(self)
        self.handlers.update({code: self.on_account_query for code in order_queries.QUERY_CODES})

    def check_request(self, conn, frame, request, entry):
        header = request[2] if len(request) > 2 else None
        if not (isinstance(header, list) and len(header) == 3 and tuple(header) in self.book.issued()):
            entry["errors"] = ["header names no issued session"]
            return [self.FAILURE, SESSION_INVALID]
        entry["investor_id"] = header[0]
        return None

    def on_account_query(self, conn, frame, request, entry):
        body = request[3] if len(request) > 3 else None
        path = self.args.book_file or ""
        results = order_queries.answers(request[0], body, lambda i: order_queries.read_state(path, i), self.args)
        entry["answer"] = "pages" if len(results) > 1 else "passed"
        if self.args.gate_file and request[0] in self.args.gate:
            entry["gated"] = True
            conn.state["held"] = (frame, request, results)  # waits for the record (handle_frame)
            return None
        for result in results[:-1]:
            self.answer(conn, frame, request, result)
        return results[-1]

    def handle_frame(self, conn, frame, plain, entry):
        super().handle_frame(conn, frame, plain, entry)
        held = conn.state.pop("held", None)
        if held is not None:
            threading.Thread(target=self._answer_at_gate, args=(conn,) + held, daemon=True).start()

    def _answer_at_gate(self, conn, frame, request, results):
        while not os.path.exists(self.args.gate_file) and not conn.closed:
            time.sleep(0.01)
        for result in results:
            self.answer(conn, frame, request, result)


if __name__ == "__main__":
    QueryServer.main(__doc__.splitlines()[0])
