#!/usr/bin/env python3
"""Simulated authentication server: commands 1001 (authentication) and 11 (session check), and the
account service of accounts.py (1004 registration, 2048 password change, 2042 profile, 2032 tag names,
2052 contests, 2138 contest entry).

Requests (JSON in the wire encoding, a trailing NUL tolerated):
  [1001, GUID, [user, password, mac, disk serial, local IP, public IP],
               ["TRVK", client token, "ctc"|"cnc", role, version, mode, force]]
  [11, GUID]
  [1005, GUID, header, {}]: the instrument list, answered from market_reference.py
  [1010, GUID, header, {}]: the market-server list, R = [10000, ["a.b.c.d:port", ...]] (the
                            --market-node addresses, else the --market-server ones) or a refusal
Answers [code, GUID, R], the GUID as the client sent it, in a frame of the request's type:
  passed   R = [10000, session id, investor id, session key, L]
           L = [trade, query, time] or [trade, query, market (text or array), market download, time],
           servers as "a.b.c.d:port", time in seconds since 1970
  refused  R = [10001, text]
  retry    R = [10001, code, text]: the client may log in again with force 1, which then passes
Prints "READY <port>".
"""

import json
import re
import threading
import time

import accounts
import market_reference
import sessions
import simserver

MALFORMED = ("not-json", "short", "no-time", "bad-types", "bad-servers")
ROLES = ("admin", "investor", "ex_investor")
BAD_SERVER_LIST = ["trade.example.com:8001", "1.2.3.4:70000", ["1.2.3:5", "a.b.c.d:1", "9.9.9.9:0"], "1.2.3.4"]


def host_port(text):
    host, sep, port = text.rpartition(":")
    if not sep or not port.isdigit():
        raise ValueError("expected HOST:PORT, got %r" % text)
    return text


class AuthServer(simserver.JsonFrameServer):
    name = "auth_server"
    # The password (element 2) and the client token (element 3) of a log-in never reach the
    # record, nor the secrets of the account commands.
    secret_paths = {1001: ((2, 1), (3, 1)), 11: (), **accounts.SECRET_PATHS}

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("authentication")
        group.add_argument("--token", help="client token the requests must carry (use a dummy token in tests)")
        group.add_argument("--token-file", metavar="FILE", help="read the client token from FILE")
        group.add_argument("--user", help="user name that passes (default: any)")
        group.add_argument("--password", help="password that passes (default: any)")
        group.add_argument("--password-file", metavar="FILE", help="read the password that passes from FILE")
        group.add_argument("--answer", default="pass",
                           choices=("pass", "refuse", "retry", "bad-status") + MALFORMED,
                           help="pass; refuse = [10001, text]; retry = [10001, code, text] unless force is 1; "
                                "bad-status = [--bad-status]; malformed: not-json, short = [10000], "
                                "no-time = L of two servers only, bad-types, bad-servers")
        group.add_argument("--refuse-text", default="用户名或密码错误", help="text of a refusal")
        group.add_argument("--retry-code", type=int, default=1, help="element 1 of the retry refusal")
        group.add_argument("--bad-status", type=int, default=10099, metavar="N")
        group.add_argument("--result", metavar="JSON", help="answer with this R whatever was asked")
        servers = parser.add_argument_group("session values of a passed answer")
        servers.add_argument("--session-id", type=int, default=1)
        servers.add_argument("--investor-id", type=int, default=1000)
        servers.add_argument("--session-key", help="session key of a passed answer (default sim-session-key)")
        servers.add_argument("--session-key-file", metavar="FILE", help="read the session key from FILE")
        servers.add_argument("--trade-server", type=host_port, default="127.0.0.1:1", metavar="HOST:PORT")
        servers.add_argument("--query-server", type=host_port, default="127.0.0.1:1", metavar="HOST:PORT")
        servers.add_argument("--market-server", type=host_port, action="append", default=[], metavar="HOST:PORT",
                             help="repeatable; one is sent as a text, several as an array")
        servers.add_argument("--market-down-server", type=host_port, metavar="HOST:PORT")
        servers.add_argument("--market-node", action="append", default=[], metavar="TEXT",
                             help="repeatable; an entry of the 1010 market-server list, sent as given")
        servers.add_argument("--market-nodes-refuse", metavar="TEXT",
                             help="refuse the 1010 market-server list with this text")
        servers.add_argument("--server-list", metavar="JSON", help="send this L instead (the time included)")
        servers.add_argument("--server-time", type=int, help="server time in seconds (default: now)")
        market_reference.add_arguments(parser)
        servers.add_argument("--session-file", metavar="FILE",
                             help="append each issued session to FILE, where the trade gateway reads it")
        accounts.add_arguments(parser)

    def __init__(self, args):
        super().__init__(args)
        self.token = simserver.read_secret(args.token, args.token_file)
        if not self.token:
            raise ValueError("--token or --token-file is required")
        self.password = simserver.read_secret(args.password, args.password_file)
        self.session_key = simserver.read_secret(args.session_key, args.session_key_file) or "sim-session-key"
        for text in (args.result, args.server_list):
            if text is not None:
                json.loads(text)
        self.accounts = accounts.AccountService(args)
        self.handlers = {1001: self.on_authenticate, 11: self.on_session_check, 1010: self.on_market_nodes}
        self.handlers.update(market_reference.ReferenceData(args, (1005,)).handlers())
        self.handlers.update(self.accounts.handlers())
        self.sessions = 0
        self.book = sessions.SessionBook(args.session_file)
        self.sessions_lock = threading.Lock()

    # -- requests ----------------------------------------------------------------------------

    def on_authenticate(self, conn, frame, request, entry):
        errors = check_guid(request)
        summary = {}
        password = None  # kept out of the record
        if len(request) != 4:
            errors.append("authentication request has %d elements, expected 4" % len(request))
        ident = request[2] if len(request) > 2 else None
        body = request[3] if len(request) > 3 else None
        if not (isinstance(ident, list) and len(ident) == 6 and all(isinstance(v, str) for v in ident)):
            errors.append("element 2 is not [user, password, mac, disk serial, local IP, public IP] as texts")
        else:
            keys = ("user", "mac", "disk_serial", "local_ip", "public_ip")
            summary.update(zip(keys, ident[:1] + ident[2:]))
            password = ident[1]
            if self.password is not None:
                summary["password_ok"] = password == self.password
        token_ok = False
        token = body[1] if isinstance(body, list) and len(body) > 1 else None
        if not (isinstance(body, list) and len(body) == 7 and isinstance(token, str)
                and all(isinstance(v, str) for v in body[:5])
                and simserver.is_int(body[5]) and simserver.is_int(body[6])):
            errors.append("element 3 is not [company, token, line, role, version, mode, force]")
        else:
            company, _, line, role, version, mode, force = body
            token_ok = token == self.token
            summary.update(company=company, token_ok=token_ok, line=line, role=role, version=version,
                           mode=mode, force=force)
            if company != "TRVK":
                errors.append("company code %r" % company)
            if line not in ("ctc", "cnc"):
                errors.append("line %r" % line)
            if role not in ROLES:
                errors.append("role %r" % role)
            if not re.fullmatch(r"\d+\.\d+\.\d+\.\d+", version):
                errors.append("version %r" % version)
        entry["request"] = summary
        entry["errors"] = errors
        refusal = None if errors else self.accounts.check_login(summary["user"], password)
        if errors:
            verdict = [self.FAILURE, "请求格式错误"]
        elif not token_ok:
            verdict = [self.FAILURE, "客户端令牌无效"]
        elif (self.args.user is not None and summary["user"] != self.args.user) or (
                self.password is not None and not summary["password_ok"]):
            verdict = [self.FAILURE, self.args.refuse_text]
        elif refusal is not None:
            verdict = [self.FAILURE, self.args.refuse_text]
        else:
            verdict = None
        login = (summary["user"], password) if not errors else None
        if refusal == "user":
            # A user name no account has may be a password typed into the wrong field: the
            # record keeps it out, as it keeps out every password.
            entry["request"] = dict(summary, user=self.REDACTED)
            entry["json"][2][0] = self.REDACTED
        result = self.result_for(request, verdict, force=summary.get("force", 0), login=login)
        entry["answer"] = self.describe(result)
        self.log("1001 from connection %d: %s" % (conn.number, entry["answer"]))
        return result

    def on_session_check(self, conn, frame, request, entry):
        errors = check_guid(request)
        if len(request) != 2:
            errors.append("session check has %d elements, expected 2" % len(request))
        entry["errors"] = errors
        with self.sessions_lock:
            has_session = self.sessions > 0
        if errors:
            verdict = [self.FAILURE, "请求格式错误"]
        elif not has_session:
            verdict = [self.FAILURE, "会话无效"]
        else:
            verdict = None
        result = self.result_for(request, verdict, force=0)
        entry["answer"] = self.describe(result)
        self.log("11 from connection %d: %s" % (conn.number, entry["answer"]))
        return result

    def on_market_nodes(self, conn, frame, request, entry):
        errors = check_guid(request)
        if len(request) != 4 or request[3] != {}:
            errors.append("request is not [code, identifier, header, {}]")
        entry["errors"] = errors
        if errors:
            result = [self.FAILURE, "请求格式错误"]
        elif self.args.market_nodes_refuse is not None:
            result = [self.FAILURE, self.args.market_nodes_refuse]
        else:
            result = [self.SUCCESS, list(self.args.market_node or self.args.market_server)]
        self.log("1010 from connection %d: %s" % (conn.number, self.describe(result)))
        return result

    # -- answers -----------------------------------------------------------------------------

    def result_for(self, request, verdict, force, login=None):
        """R for a request (or raw bytes for a malformed answer); verdict is a refusal or None.
        login: (user, password) of a log-in, which a passed answer opens a session for."""
        args = self.args
        if args.result is not None:
            return json.loads(args.result)
        if verdict is not None:
            return verdict
        mode = args.answer
        if mode == "refuse":
            return [self.FAILURE, args.refuse_text]
        if mode == "retry" and not force:
            return [self.FAILURE, args.retry_code, args.refuse_text]
        if mode == "bad-status":
            return [args.bad_status]
        if mode == "not-json":
            return self.dump([request[0], request[1], [self.SUCCESS, args.session_id]])[:-5]
        if mode == "short":
            return [self.SUCCESS]
        now = args.server_time if args.server_time is not None else int(time.time())
        servers = self.server_list(now)
        if mode == "no-time":
            servers = servers[:2]
        elif mode == "bad-servers":
            servers = BAD_SERVER_LIST + [now]
        elif mode == "bad-types":
            return [self.SUCCESS, str(args.session_id), str(args.investor_id), 12345, "not a list"]
        with self.sessions_lock:
            self.sessions += 1
        investor_id = args.investor_id
        if login is not None:
            user, password = login
            investor_id = self.accounts.investor_id(user, args.investor_id)
            self.accounts.open_session(user, password, investor_id, args.session_id, self.session_key)
        self.book.issue(investor_id, args.session_id, self.session_key)
        return [self.SUCCESS, args.session_id, investor_id, self.session_key, servers]

    def server_list(self, now):
        args = self.args
        if args.server_list is not None:
            return json.loads(args.server_list)
        if not args.market_server and args.market_down_server is None:
            return [args.trade_server, args.query_server, now]
        market = args.market_server[0] if len(args.market_server) == 1 else list(args.market_server)
        return [args.trade_server, args.query_server, market, args.market_down_server or "", now]

    @staticmethod
    def describe(result):
        if isinstance(result, bytes):
            return "malformed"
        if isinstance(result, list) and result and result[0] == 10000:
            return "passed"
        if isinstance(result, list) and result and result[0] == 10001:
            return "refused" if len(result) != 3 else "retry offered"
        return "other"


def check_guid(request):
    guid = request[1]
    if isinstance(guid, str) and re.fullmatch(r"[1-9][0-9]{0,19}", guid) and int(guid) < 2 ** 64:
        return []
    return ["identifier %r is not a positive 64-bit number as decimal text" % (guid,)]


if __name__ == "__main__":
    AuthServer.main(__doc__.splitlines()[0])
