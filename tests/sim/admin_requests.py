"""The administration hub's account, investor, bank-card and payment requests: the keys each code
takes with their value types, and the scripted answers.

A request is checked against the table of its code: exactly its keys ("params" of 3002 may be left
out), each value of its type ("int" a decimal integer, "text" any text). Its passed answer is
[code, 10000] followed by the code's payload elements. Two answer switches serve the clients'
handling of odd successes: bare() drops the value a step needs (an object payload becomes empty, any
other payload goes), wrong_type() gives every payload element a value of another JSON type.
"""

T, I = "text", "int"

# The session's keys and the caller's, per code (besides "requestCode", an integer).
REQUESTS = {
    2001: {"token": T},
    2002: {"token": T, "groupId": I},
    2003: {"investorId": I, "token": T},
    2004: {"investorId": I, "token": T},
    2005: {"investorId": I, "token": T},
    2006: {"investorId": I, "token": T},
    2007: {"investorId": I, "token": T},
    3001: {"vendor": T, "cell": T, "platform": T, "simu": I},
    3002: {"ip": T, "vendor": T, "cell": T, "nickname": T, "code": T, "params": T, "gender": T, "profile": I},
    3005: {"token": T},
    3006: {"username": T, "vendor": T, "q1id": I, "q1answer": T, "q2id": I, "q2answer": T, "q3id": I,
           "q3answer": T},
    3011: {"simu": I, "vendor": T, "cell": T, "code": T},
    3012: {"token": T, "investor_id": I, "gender": T, "profile": I, "nickname": T},
    3013: {"token": T, "type": I},
    3014: {"token": T, "code": T},
    3015: {"token": T, "cell": T},
    3016: {"token": T, "cell": T, "code": T},
    4001: {"investor_id": I, "token": T, "platform": T},
    4004: {"token": T, "investor_id": I, "user_ip": T, "id_type": T, "gateway": T, "bank_code": T,
           "bank_card_type": T, "bank_card_no": T, "bank_name": T, "real_name": T, "id_no": T, "mobile_no": T},
    4005: {"token": T, "investor_id": I, "request_no": T, "gateway": T, "code": T},
    4006: {"token": T, "investor_id": I, "agreement_no": T, "gateway": T},
    4007: {"investor_id": I, "token": T, "user_ip": T, "comment": T, "currency": T, "amount": T, "id_type": T,
           "gateway": T, "agreement_no": T, "bank_card_type": T, "bank_card_no": T, "bank_code": T,
           "real_name": T, "id_no": T, "mobile_no": T},
    4008: {"investor_id": I, "token": T, "user_ip": T, "session_token": T, "code": T, "gateway": T},
    4009: {"token": T, "code": T},
    4012: {"token": T},
    4013: {"investor_id": I, "token": T, "gateway": T},
    4015: {"token": T, "user_ip": T, "gateway": T, "amount": T, "currency": T, "comment": T},
    4016: {"token": T, "user_ip": T, "amount": T, "agreement_no": T, "comment": T, "currency": T, "gateway": T},
}
OPTIONAL = {3002: {"params"}}

# The payload elements (after the result code) of each code's passed answer.
PAYLOADS = {
    2001: [[{"id": 1, "name": "风控一组"}]],
    2002: [[{"investor_id": 1001, "name": "张三"}]],
    2003: ["USD", [{"balance": 100000}]],
    2004: [[{"instrument_id": "rb2501", "volume": 2}]],
    2005: [[]],
    2006: [[{"investor_id": 1001}]],
    2007: [[]],
    3001: ["验证码已发送"],
    3002: ["注册成功", "u13800000000", "dummy-new-password"],
    3005: [[{"id": 1, "question": "您的出生地?"}, {"id": 2, "question": "您母亲的姓名?"},
            {"id": 3, "question": "您的小学校名?"}]],
    3006: [{"cell": "138****0000"}],
    3011: ["已验证"], 3012: ["已修改"], 3013: ["验证码已发送"], 3014: ["已验证"], 3015: ["验证码已发送"],
    3016: ["已修改"],
    4001: [[{"name": "快捷支付", "code": "QP", "desciption": "银行卡快捷支付", "privateKey": "dummy-private-key",
             "payMinValue": 100, "payCommissionRate": 0.001, "gatewayType": 1, "gatewayMode": 2,
             "agreementRequired": "Y",
             "barcodes": [{"payAddr": "pay", "barcodeAddr": "code", "name": "wx", "cname": "微信"}]}]],
    4004: [{"requestNo": "R0001"}],
    4005: [{"agreementNo": "A0001"}],
    4006: ["已解绑"],
    4007: [{"sessionToken": "S0001"}],
    4008: ["支付成功"],
    4009: ["退款成功"],
    4012: [[{"bankCardType": "DEBIT", "bankCode": "ICBC", "bankName": "工商银行"}]],
    4013: [[{"agreementNo": "A0001", "bankCode": "ICBC", "bankNo": "6222****0000", "bankName": "工商银行"}]],
    4015: ["weixin://pay/0001", "二维码"],
    4016: ["退款申请已受理"],
}


def check(code, values):
    """None when the decoded request fits its code's table, else what is wrong."""
    wanted = REQUESTS[code]
    given = set(values) - {"requestCode"}
    missing = set(wanted) - OPTIONAL.get(code, set()) - given
    if missing:
        return "missing %s" % ", ".join(sorted(missing))
    extra = given - set(wanted)
    if extra:
        return "unknown %s" % ", ".join(sorted(extra))
    for key in given:
        if wanted[key] == I and not values[key].lstrip("-").isdigit():
            return "%s is no integer" % key
    return None


def passed(code):
    return [code, 10000] + PAYLOADS.get(code, [])


def bare(code):
    """A success without the value a step needs."""
    payload = PAYLOADS.get(code, [])
    if payload and isinstance(payload[0], dict):
        return [code, 10000, {}]
    return [code, 10000]


def _other_type(value):
    if isinstance(value, list):
        return {"list": value}
    if isinstance(value, dict):
        return [value]
    if isinstance(value, str):
        return 7
    return str(value)


def wrong_type(code):
    """A success whose every payload element has another JSON type than it should."""
    return [code, 10000] + [_other_type(element) for element in PAYLOADS.get(code, [])]
