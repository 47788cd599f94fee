#!/usr/bin/env python3
"""Simulated query server: the statement query (9506, gateway_settlement.py) in answer parts.

Requests are [code, identifier, header, body] with the header [investor id, session id, session
key]; the header must name a session the authentication server issued (--session-file), else
R = [10001, "会话无效"].  Other codes: [10001, "未知命令"].  Prints "READY <port>".
"""

import gateway_settlement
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
        gateway_settlement.add_arguments(parser)

    def __init__(self, args):
        super().__init__(args)
        self.book = sessions.SessionBook(args.session_file)
        self.handlers = gateway_settlement.query_handlers(self)

    def check_request(self, conn, frame, request, entry):
        header = request[2] if len(request) > 2 else None
        if not (isinstance(header, list) and len(header) == 3 and tuple(header) in self.book.issued()):
            entry["errors"] = ["header names no issued session"]
            return [self.FAILURE, SESSION_INVALID]
        entry["investor_id"] = header[0]
        return None


if __name__ == "__main__":
    QueryServer.main(__doc__.splitlines()[0])
