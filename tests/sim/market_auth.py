#!/usr/bin/env python3
"""Simulated market-authentication server: the market log-in 5014.

Request (JSON in the wire encoding, a trailing NUL tolerated; frames in clear):
  [5014, GUID, [user, mac, disk serial, local IP, public IP], ["TRVK", client token, "ctc"|"cnc"]]
Answers [5014, GUID, R] in a frame of the request's type:
  passed   R = [10000, [market servers, download server]]: the market servers one "a.b.c.d:port"
           text (one --market-server) or an array of them (several, or none), the download server
           such a text or "" (no --market-down-server)
  refused  R = [10001, text]; a wrong token or a malformed request is refused too
  other    R = [--bad-status, text] (--answer bad-status)
Prints "READY <port>".
"""

import re

import simserver


class MarketAuthServer(simserver.JsonFrameServer):
    name = "market_auth"
    # The client token (element 3) never reaches the record; the request has no session header.
    secret_paths = {5014: ((3, 1),)}

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("market log-in")
        group.add_argument("--token", help="client token the requests must carry (use a dummy token in tests)")
        group.add_argument("--token-file", metavar="FILE", help="read the client token from FILE")
        group.add_argument("--answer", choices=("pass", "refuse", "bad-status"), default="pass")
        group.add_argument("--refuse-text", default="账户无行情权限", help="text of a refusal")
        group.add_argument("--bad-status", type=int, default=10099, metavar="N")
        group.add_argument("--market-server", action="append", default=[], metavar="HOST:PORT",
                           help="repeatable; one is sent as a text, several as an array")
        group.add_argument("--market-down-server", default="", metavar="HOST:PORT")

    def __init__(self, args):
        super().__init__(args)
        self.token = simserver.read_secret(args.token, args.token_file)
        if not self.token:
            raise ValueError("--token or --token-file is required")
        self.handlers = {5014: self.on_login}

    def on_login(self, conn, frame, request, entry):
        errors = []
        guid = request[1]
        if not (isinstance(guid, str) and re.fullmatch(r"[1-9][0-9]{0,19}", guid)):
            errors.append("identifier %r is not a positive number as decimal text" % (guid,))
        ident = request[2] if len(request) > 2 else None
        body = request[3] if len(request) > 3 else None
        token = body[1] if isinstance(body, list) and len(body) > 1 else None
        if len(request) != 4:
            errors.append("request has %d elements, expected 4" % len(request))
        if not (isinstance(ident, list) and len(ident) == 5 and all(isinstance(v, str) for v in ident)):
            errors.append("element 2 is not [user, mac, disk serial, local IP, public IP] as texts")
        if not (isinstance(body, list) and len(body) == 3 and all(isinstance(v, str) for v in body[:1] + body[2:])):
            errors.append("element 3 is not [broker, token, line]")
        else:
            if body[0] != "TRVK":
                errors.append("broker code %r" % body[0])
            if body[2] not in ("ctc", "cnc"):
                errors.append("line %r" % body[2])
            entry["line"] = body[2]
        entry["errors"] = errors
        if errors:
            result = [self.FAILURE, "请求格式错误"]
        elif token != self.token:
            result = [self.FAILURE, "客户端令牌无效"]
        elif self.args.answer == "refuse":
            result = [self.FAILURE, self.args.refuse_text]
        elif self.args.answer == "bad-status":
            result = [self.args.bad_status, self.args.refuse_text]
        else:
            servers = self.args.market_server
            market = servers[0] if len(servers) == 1 else list(servers)
            result = [self.SUCCESS, [market, self.args.market_down_server]]
        entry["answer"] = result[0]
        self.log("5014 from connection %d: %s" % (conn.number, result[0]))
        return result


if __name__ == "__main__":
    MarketAuthServer.main(__doc__.splitlines()[0])
