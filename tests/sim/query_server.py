#!/usr/bin/env python3
"""Simulated query server (the second address of the authentication answer): the detailed position
query 2195, the order query 2013 and the fill query 2041, answered in pages from the order book's
state that the trade gateway writes to --book-file (order_queries.py).

Commands are JSON requests [code, identifier, header, body] with the header [investor id, session
id, session key]; the header must name a session the authentication server issued (--session-file)
or answers are [10001, "会话无效"]. A gateway authentication (9) is answered [10000]; any other code
gets [10001, "未知命令"].
Prints "READY <port>".
"""

import order_queries
import sessions
import simserver

GATEWAY_AUTH = 9
SESSION_INVALID = "会话无效"


class QueryServer(simserver.JsonFrameServer):
    name = "query_server"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        parser.add_argument("--session-file", metavar="FILE",
                            help="sessions issued by the authentication server (its --session-file)")
        order_queries.add_arguments(parser)

    def __init__(self, args):
        super().__init__(args)
        self.book = sessions.SessionBook(args.session_file)
        self.handlers = {GATEWAY_AUTH: lambda conn, frame, request, entry: [self.SUCCESS]}
        self.handlers.update({code: self.on_query for code in order_queries.QUERY_CODES})

    def check_request(self, conn, frame, request, entry):
        if request[0] not in self.handlers or not self.args.session_file:
            return None
        header = request[2] if len(request) > 2 else None
        if not (isinstance(header, list) and len(header) == 3 and simserver.is_int(header[0])
                and simserver.is_int(header[1]) and isinstance(header[2], str)):
            entry["errors"] = ["header is not [investor id, session id, session key]"]
            return [self.FAILURE, SESSION_INVALID]
        entry["investor_id"], entry["session_id"] = header[0], header[1]
        if tuple(header) not in self.book.issued():
            entry["errors"] = ["header names no issued session"]
            return [self.FAILURE, SESSION_INVALID]
        return None

    def on_query(self, conn, frame, request, entry):
        body = request[3] if len(request) > 3 else None
        path = self.args.book_file or ""
        results = order_queries.answers(request[0], body, lambda i: order_queries.read_state(path, i), self.args)
        entry["answer"] = "pages" if len(results) > 1 else "passed"
        for result in results[:-1]:
            self.answer(conn, frame, request, result)
        return results[-1]


if __name__ == "__main__":
    QueryServer.main(__doc__.splitlines()[0])
