"""The trade gateway's per-user fee queries.

Each request is [code, identifier, header, [user id]]:

  2171  commission template assignment: R = [10000, [{"uid", "template_id", "for_ib"}, ...]]
  2167  margin template assignment:     the same rows
  2016  the user's commission templates (2016 and 2027 without a user stay the general template
        queries of gateway_settlement.py): R = [10000, [{"id", "name", "desc", "auto_merge",
        "immutable", "uid", "details": [[product, kind, turnover, per lot], ...],
        "pending_details": [...]}, ...]]
  2027  the user's margin templates:     the same objects, rows [product, side, item 0 .. item 7]
  2020  the user's commission rates:     R = [10000, rows] (or [10000, [n, [], rows]])
  2029  the user's margin rates:         R = [10000, rows] (or [10000, [name, rows]])
  2201  the user's currency rates:       R = [10000, [{"base_currency", "details": [[code, rate]]}]]
        (without --fee-answers for it: base CNY, one US dollar 7.25 yuan)

What the gateway answers comes from the test: --fee-answers FILE holds a JSON object
{"<code>": {"<user id>": R, "*": R}}; a code or user it does not name is answered [10000, []].
A body that is not [user id] is refused [10001, "请求格式错误"] and recorded as an error.
"""

import json

import simserver

CODES = (2171, 2167, 2016, 2027, 2020, 2029, 2201)
# One US dollar in yuan: every user's rate unless --fee-answers says otherwise; the waiting
# statement's totals (gateway_settlement.py) are reckoned with it.
USD_RATE = 7.25
DEFAULT_ANSWERS = {2201: [10000, [{"base_currency": "CNY", "details": [["USD", USD_RATE]]}]]}
MALFORMED = "请求格式错误"


def add_arguments(parser):
    group = parser.add_argument_group("fee queries")
    group.add_argument("--fee-answers", metavar="FILE",
                       help='answers of the fee queries: {"<code>": {"<user id>" or "*": R}} (JSON)')


# Codes shared with the general template queries, which send no user id.
SHARED = (2016, 2027)


def handlers(server, general):
    """The fee query codes for a JsonFrameServer; general holds the handlers of the template
    queries 2016 and 2027 without a user, which keep the requests that name no user."""
    answers = FeeAnswers(server)
    table = {code: answers.answer for code in CODES}
    for code in SHARED:
        if code in general:
            table[code] = PerUserOr(answers.answer, general[code])
    return table


def names_one_user(request):
    body = request[3] if len(request) > 3 else None
    return isinstance(body, list) and len(body) == 1 and simserver.is_int(body[0])


class PerUserOr:
    """A request with the body [user id] goes to per_user, any other to general."""

    def __init__(self, per_user, general):
        self.per_user = per_user
        self.general = general

    def __call__(self, conn, frame, request, entry):
        handler = self.per_user if names_one_user(request) else self.general
        return handler(conn, frame, request, entry)


class FeeAnswers:
    def __init__(self, server):
        self.server = server
        self.table = {}
        if server.args.fee_answers:
            with open(server.args.fee_answers, "r", encoding="utf-8") as handle:
                self.table = json.load(handle)

    def answer(self, conn, frame, request, entry):
        if not names_one_user(request):
            entry["errors"] = ["body is not [user id]"]
            return [self.server.FAILURE, MALFORMED]
        user = request[3][0]
        entry["user"] = user
        by_user = self.table.get(str(request[0]), {})
        result = by_user.get(str(user), by_user.get("*", DEFAULT_ANSWERS.get(request[0], [self.server.SUCCESS, []])))
        entry["answer"] = "scripted"
        return None if entry.get("held") else result
