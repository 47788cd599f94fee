"""The account service of the simulated authentication server.

Besides the log-in (1001) the authentication server keeps the accounts: their passwords, profiles,
tag names and contests, and the registrations it received.  These commands arrive on the
authentication link (1004) or, relayed by the trade gateway, on the trade link (the others):

  1004 registration   [1004, GUID, [], {address, city, description, email, gender, id_card, mobile,
                                         name, phone, province, qq}]     (every value a text)
                      -> [10000, text] | [10001, text]
  2048 password       [2048, GUID, H, [investor id, old password, new password]]
                      -> [10000, [new password]] | [10001, text]
  2042 profile        [2042, GUID, H, [investor id]]     -> [10000, {profile keys}] | [10001, text]
  2032 tag names      [2032, GUID, H, ["tag_1" | "tag_2"]] -> [10000, [[tag id, name], ...]]
  2052 contests       [2052, GUID, H, []]                -> [10000, [{id, name, apply_at,
                                                              apply_end_at, start_at, due_to}, ...]]
  2138 contest entry  [2138, GUID, H, [investor id, contest id]] -> [10000] | [10001, text]

H is the session header [investor id, session id, session key] of a passed log-in; a command whose
header names no session is refused ("会话无效").

The accounts come from --accounts-file, a JSON object (the file keeps test passwords off the
process list):
  {"accounts": [{"user": "...", "password": "...", "investor_id": 880001, "profile": {...}}, ...],
   "tags": {"tag_1": [[1, "name"], ...], "tag_2": [...]},
   "contests": [{"id": 7, "name": "...", "apply_at": 0, ...}, ...]}
With a file, a log-in passes only for a listed user with the account's password, and the session's
investor id is the account's.  Without one, any log-in passes and is remembered as an account.
--refuse CODE[=TEXT] refuses every request of a code; --answer-for CODE=JSON answers it with R.
"""

import json
import threading

SUCCESS = 10000
FAILURE = 10001

# Where the account commands carry secrets, for the records of the servers that see them
# (JsonFrameServer.secret_paths): the session key and both passwords of a password change.
SECRET_PATHS = {2048: ((2, 2), (3, 1), (3, 2))}

REGISTRATION_KEYS = ("address", "city", "description", "email", "gender", "id_card", "mobile", "name",
                     "phone", "province", "qq")
PROFILE_TEXTS = ("username", "id_card", "name", "gender", "address", "province", "city", "qq", "phone",
                 "mobile", "email", "description", "contest")
PROFILE_NUMBERS = ("status", "tag_1", "tag_2")
DEFAULT_REFUSALS = {
    1004: "注册失败: 服务器拒绝",
    2048: "修改密码失败: 服务器拒绝",
    2042: "查询用户信息失败",
    2032: "查询标签失败",
    2052: "查询比赛失败",
    2138: "报名失败",
}


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def code_text(text):
    code, sep, rest = text.partition("=")
    if not code.strip().isdigit():
        raise ValueError("expected CODE[=TEXT], got %r" % text)
    return int(code), rest if sep else None


def code_json(text):
    code, sep, rest = text.partition("=")
    if not sep or not code.strip().isdigit():
        raise ValueError("expected CODE=JSON, got %r" % text)
    return int(code), json.loads(rest)


def add_arguments(parser):
    group = parser.add_argument_group("account service (1004, 2048, 2042, 2032, 2052, 2138)")
    group.add_argument("--accounts-file", metavar="FILE", help="accounts, tag names and contests (JSON)")
    group.add_argument("--refuse", type=code_text, action="append", default=[], metavar="CODE[=TEXT]",
                       help="refuse every request of CODE with [10001, TEXT] (repeatable)")
    group.add_argument("--answer-for", type=code_json, action="append", default=[], metavar="CODE=JSON",
                       help="answer every request of CODE with this R (repeatable)")


class AccountService:
    """Accounts, sessions and the account commands; every method is safe from any thread."""

    def __init__(self, args):
        self.lock = threading.Lock()
        self.listed = args.accounts_file is not None
        data = {}
        if self.listed:
            with open(args.accounts_file, "r", encoding="utf-8") as handle:
                data = json.load(handle)
        self.accounts = {}  # user -> {"password", "investor_id", "profile"}
        for account in data.get("accounts", []):
            self.accounts[account["user"]] = {
                "password": account["password"],
                "investor_id": account["investor_id"],
                "profile": dict(account.get("profile", {})),
            }
        self.tags = data.get("tags", {"tag_1": [], "tag_2": []})
        self.contests = data.get("contests", [])
        self.sessions = {}      # (investor id, session id, session key) -> user
        self.registrations = []  # mobile numbers registered, in order
        self.entries = set()     # (investor id, contest id)
        self.refusals = dict(args.refuse)
        self.fixed = dict(args.answer_for)

    def handlers(self):
        return {1004: self.on_register, 2048: self.on_modify_password, 2042: self.on_profile,
                2032: self.on_tags, 2052: self.on_contests, 2138: self.on_join}

    # -- log-in -------------------------------------------------------------------------------

    def check_login(self, user, password):
        """None when the user may log in, else the refusal's cause ("user" or "password")."""
        if not self.listed:
            return None
        with self.lock:
            account = self.accounts.get(user)
            if account is None:
                return "user"
            return None if account["password"] == password else "password"

    def investor_id(self, user, default):
        with self.lock:
            account = self.accounts.get(user)
            return account["investor_id"] if account else default

    def open_session(self, user, password, investor_id, session_id, session_key):
        with self.lock:
            if user not in self.accounts:
                self.accounts[user] = {"password": password, "investor_id": investor_id, "profile": {}}
            self.sessions[(investor_id, session_id, session_key)] = user

    def password_of(self, user):
        with self.lock:
            account = self.accounts.get(user)
            return account["password"] if account else None

    # -- commands -----------------------------------------------------------------------------

    def _switched(self, code):
        """The R a switch fixes for this code, or None."""
        if code in self.fixed:
            return self.fixed[code]
        if code in self.refusals:
            text = self.refusals[code]
            return [FAILURE, DEFAULT_REFUSALS.get(code, "请求被拒绝") if text is None else text]
        return None

    def _session(self, request, entry):
        """The session's (user, investor id) from the request's header, or None (noted in entry)."""
        header = request[2] if len(request) > 2 else None
        if not (isinstance(header, list) and len(header) == 3 and is_int(header[0]) and is_int(header[1])
                and isinstance(header[2], str)):
            entry.setdefault("errors", []).append("header is not [investor id, session id, session key]")
            return None
        with self.lock:
            user = self.sessions.get(tuple(header))
        if user is None:
            entry.setdefault("errors", []).append("no session %r" % header[:2])
            return None
        return user, header[0]

    def _body(self, request):
        return request[3] if len(request) > 3 else None

    def on_register(self, conn, frame, request, entry):
        body = self._body(request)
        errors = entry.setdefault("errors", [])
        if len(request) != 4 or request[2] != []:
            errors.append("registration is not [1004, GUID, [], body]")
        if not (isinstance(body, dict) and sorted(body) == sorted(REGISTRATION_KEYS)
                and all(isinstance(v, str) for v in body.values())):
            errors.append("body is not an object of the %d registration texts" % len(REGISTRATION_KEYS))
        entry["request"] = {"keys": sorted(body) if isinstance(body, dict) else None}
        switched = self._switched(1004)
        if switched is not None:
            return switched
        if errors:
            return [FAILURE, "请求格式错误"]
        if not body["name"] or not body["mobile"]:
            return [FAILURE, "姓名和手机号不能为空"]
        with self.lock:
            if body["mobile"] in self.registrations:
                return [FAILURE, "该手机号已注册"]
            self.registrations.append(body["mobile"])
        return [SUCCESS, "注册成功, 请等待审核"]

    def on_modify_password(self, conn, frame, request, entry):
        session = self._session(request, entry)
        switched = self._switched(2048)
        if switched is not None:
            return switched
        body = self._body(request)
        if not (isinstance(body, list) and len(body) == 3 and is_int(body[0])
                and isinstance(body[1], str) and isinstance(body[2], str)):
            entry.setdefault("errors", []).append("body is not [investor id, old, new]")
            return [FAILURE, "请求格式错误"]
        if session is None:
            return [FAILURE, "会话无效"]
        user, investor = session
        if body[0] != investor:
            return [FAILURE, "用户不符"]
        with self.lock:
            account = self.accounts[user]
            if body[1] != account["password"]:
                return [FAILURE, "原密码错误"]
            if not body[2]:
                return [FAILURE, "新密码不能为空"]
            account["password"] = body[2]
        entry["changed"] = user
        return [SUCCESS, [body[2]]]

    def on_profile(self, conn, frame, request, entry):
        session = self._session(request, entry)
        switched = self._switched(2042)
        if switched is not None:
            return switched
        body = self._body(request)
        if session is None:
            return [FAILURE, "会话无效"]
        user, investor = session
        if body != [investor]:
            entry.setdefault("errors", []).append("body is not [investor id]")
            return [FAILURE, "用户不符"]
        with self.lock:
            stored = self.accounts[user]["profile"]
        profile = {key: stored.get(key, "") for key in PROFILE_TEXTS}
        profile.update({key: stored.get(key, -1 if key.startswith("tag") else 0) for key in PROFILE_NUMBERS})
        profile["username"] = stored.get("username", user)
        return [SUCCESS, profile]

    def on_tags(self, conn, frame, request, entry):
        session = self._session(request, entry)
        switched = self._switched(2032)
        if switched is not None:
            return switched
        body = self._body(request)
        if session is None:
            return [FAILURE, "会话无效"]
        if not (isinstance(body, list) and len(body) == 1 and body[0] in ("tag_1", "tag_2")):
            entry.setdefault("errors", []).append("body is not [\"tag_1\"] or [\"tag_2\"]")
            return [FAILURE, "未知的标签类别"]
        return [SUCCESS, self.tags.get(body[0], [])]

    def on_contests(self, conn, frame, request, entry):
        session = self._session(request, entry)
        switched = self._switched(2052)
        if switched is not None:
            return switched
        if session is None:
            return [FAILURE, "会话无效"]
        if self._body(request) != []:
            entry.setdefault("errors", []).append("body is not []")
            return [FAILURE, "请求格式错误"]
        return [SUCCESS, self.contests]

    def on_join(self, conn, frame, request, entry):
        session = self._session(request, entry)
        switched = self._switched(2138)
        if switched is not None:
            return switched
        body = self._body(request)
        if session is None:
            return [FAILURE, "会话无效"]
        _, investor = session
        if not (isinstance(body, list) and len(body) == 2 and body[0] == investor and is_int(body[1])):
            entry.setdefault("errors", []).append("body is not [investor id, contest id]")
            return [FAILURE, "请求格式错误"]
        if not any(c.get("id") == body[1] for c in self.contests):
            return [FAILURE, "比赛不存在"]
        with self.lock:
            if (investor, body[1]) in self.entries:
                return [FAILURE, "已报名该比赛"]
            self.entries.add((investor, body[1]))
        entry["joined"] = body[1]
        return [SUCCESS]
