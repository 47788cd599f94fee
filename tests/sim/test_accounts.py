"""Self-tests of the account service of the authentication server and of the gateway's relay."""

import json
import os
import socket
import tempfile
import unittest

import frames
from launch import SimProcess

KEY = "0123456789abcdefghijklmnopqrstuvwxyz01"  # dummy key of the real key's shape
TOKEN = "dummy-token-for-tests-0000000000000000"
ACCOUNTS = {
    "accounts": [{"user": "张三", "password": "pw-old", "investor_id": 880001,
                  "profile": {"name": "张三", "mobile": "13800000000", "tag_1": 2, "tag_2": 1, "status": 1}}],
    "tags": {"tag_1": [[2, "黄金会员"]], "tag_2": [[1, "华东"], [3, "华南"]]},
    "contests": [{"id": 7, "name": "春季赛", "apply_at": 1709251200, "apply_end_at": 1709856000,
                  "start_at": 1709856000, "due_to": 1712448000}],
}
APPLICANT = {"address": "西湖路8号", "city": "杭州", "description": "", "email": "a@example.com", "gender": "男",
             "id_card": "330101199002023456", "mobile": "13900001111", "name": "王小明", "phone": "",
             "province": "浙江", "qq": ""}


class Client:
    """One framed connection speaking JSON in GBK under RC4."""

    def __init__(self, port, msg_type):
        self.codec = frames.Codec(KEY)
        self.msg_type = msg_type
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.reader = frames.FrameReader()
        self.next_id = 100

    def ask(self, *request):
        self.next_id += 1
        guid = str(self.next_id)
        text = json.dumps([request[0], guid] + list(request[1:]), ensure_ascii=False)
        self.sock.sendall(self.codec.frame(text.encode("gbk") + b"\x00", self.msg_type, frames.FRAME_RC4))
        got = []
        while not got:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("closed without answering %r" % (request,))
            got = self.reader.feed(chunk)
        answer = json.loads(self.codec.decode(got[0].wire, got[0].flags).decode("gbk"))
        assert answer[:2] == [request[0], guid], answer
        return answer[2]

    def login(self, user, password):
        ident = [user, password, "mac", "disk", "10.0.0.2", "0.0.0.0"]
        return self.ask(1001, ident, ["TRVK", TOKEN, "ctc", "investor", "2.0.2.0", 1, 0])

    def close(self):
        self.sock.close()


class AccountTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="sim-accounts-")
        self.accounts = os.path.join(self.folder.name, "accounts.json")
        with open(self.accounts, "w", encoding="utf-8") as handle:
            json.dump(ACCOUNTS, handle, ensure_ascii=False)

    def tearDown(self):
        self.folder.cleanup()

    def auth(self, *args):
        return SimProcess("auth_server.py", "--rc4-key", KEY, "--token", TOKEN, "--session-key", "sk",
                          "--accounts-file", self.accounts, *args)

    def test_account_commands_in_a_session(self):
        with self.auth() as server:
            client = Client(server.port, 101)
            header = [880001, 1, "sk"]
            self.assertEqual(client.ask(2042, header, [880001]), [10001, "会话无效"])
            self.assertEqual(client.login("张三", "pw-wrong")[:2], [10001, "用户名或密码错误"])
            self.assertEqual(client.login("李四", "pw-old")[:2], [10001, "用户名或密码错误"])
            passed = client.login("张三", "pw-old")
            self.assertEqual(passed[:4], [10000, 1, 880001, "sk"])

            status, profile = client.ask(2042, header, [880001])
            self.assertEqual((status, profile["username"], profile["name"], profile["tag_1"], profile["tag_2"],
                              profile["email"]), (10000, "张三", "张三", 2, 1, ""))
            self.assertEqual(client.ask(2042, header, [999]), [10001, "用户不符"])
            self.assertEqual(client.ask(2032, header, ["tag_2"]), [10000, [[1, "华东"], [3, "华南"]]])
            self.assertEqual(client.ask(2032, header, ["tag_9"]), [10001, "未知的标签类别"])
            self.assertEqual(client.ask(2052, header, []), [10000, ACCOUNTS["contests"]])
            self.assertEqual(client.ask(2138, header, [880001, 7]), [10000])
            self.assertEqual(client.ask(2138, header, [880001, 7]), [10001, "已报名该比赛"])
            self.assertEqual(client.ask(2138, header, [880001, 8]), [10001, "比赛不存在"])
            self.assertEqual(client.ask(2052, [880001, 2, "sk"], []), [10001, "会话无效"])

            # A password change takes effect for the next log-in.
            self.assertEqual(client.ask(2048, header, [880001, "pw-bad", "pw-new"]), [10001, "原密码错误"])
            self.assertEqual(client.ask(2048, header, [880001, "pw-old", ""]), [10001, "新密码不能为空"])
            self.assertEqual(client.ask(2048, header, [880001, "pw-old", "pw-new"]), [10000, ["pw-new"]])
            self.assertEqual(client.login("张三", "pw-old")[0], 10001)
            self.assertEqual(client.login("张三", "pw-new")[0], 10000)
            client.close()
            changes = [(r.get("errors", []), r.get("changed")) for r in server.records("frame") if r["json"][0] == 2048]
        self.assertEqual(changes, [([], None), ([], None), ([], "张三")])

    def test_registration(self):
        with self.auth() as server:
            client = Client(server.port, 105)
            self.assertEqual(client.ask(1004, [], APPLICANT), [10000, "注册成功, 请等待审核"])
            self.assertEqual(client.ask(1004, [], APPLICANT), [10001, "该手机号已注册"])
            self.assertEqual(client.ask(1004, [], dict(APPLICANT, mobile="")), [10001, "姓名和手机号不能为空"])
            short = dict(APPLICANT)
            del short["qq"]
            self.assertEqual(client.ask(1004, [], short), [10001, "请求格式错误"])
            self.assertEqual(client.ask(1004, [1, 2, "k"], APPLICANT), [10001, "请求格式错误"])
            client.close()

    def test_switches(self):
        cases = [
            (("--refuse", "1004"), 1004, [[], APPLICANT], [10001, "注册失败: 服务器拒绝"]),
            (("--refuse", "1004=名额已满"), 1004, [[], APPLICANT], [10001, "名额已满"]),
            (("--answer-for", "1004=[10001]"), 1004, [[], APPLICANT], [10001]),
            (("--answer-for", "2048=[10000]"), 2048, [[880001, 1, "sk"], [880001, "pw-old", "x"]], [10000]),
            (("--refuse", "2042=维护中"), 2042, [[880001, 1, "sk"], [880001]], [10001, "维护中"]),
        ]
        for args, code, rest, expected in cases:
            with self.subTest(args=args), self.auth(*args) as server:
                client = Client(server.port, 105)
                client.login("张三", "pw-old")
                self.assertEqual(client.ask(code, *rest), expected)
                client.close()

    def test_gateway_relays_account_commands(self):
        with self.auth() as server, \
                SimProcess("trade_gateway.py", "--rc4-key", KEY, "--account-server",
                           "127.0.0.1:%d" % server.port) as gateway:
            auth = Client(server.port, 105)
            self.assertEqual(auth.login("张三", "pw-old")[0], 10000)
            trade = Client(gateway.port, 101)
            header = [880001, 1, "sk"]
            self.assertEqual(trade.ask(2032, header, ["tag_1"]), [10000, [[2, "黄金会员"]]])
            self.assertEqual(trade.ask(2048, header, [880001, "pw-old", "pw-new"]), [10000, ["pw-new"]])
            self.assertEqual(auth.login("张三", "pw-new")[0], 10000)
            self.assertEqual(trade.ask(2999, header, []), [10001, "未知命令"])
            auth.close()
            trade.close()
            relayed = [r["json"][0] for r in gateway.records("frame") if r.get("relayed")]
        self.assertEqual(relayed, [2032, 2048])

    def test_gateway_without_account_server(self):
        with SimProcess("trade_gateway.py", "--rc4-key", KEY) as plain:
            client = Client(plain.port, 101)
            self.assertEqual(client.ask(2042, [1, 1, "sk"], [1]), [10001, "未知命令"])
            client.close()
        # A relay whose authentication server is gone refuses instead of hanging.
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            closed = probe.getsockname()[1]
        with SimProcess("trade_gateway.py", "--rc4-key", KEY, "--account-server", "127.0.0.1:%d" % closed) as gw:
            client = Client(gw.port, 101)
            self.assertEqual(client.ask(2042, [1, 1, "sk"], [1]), [10001, "账户服务器不可用"])
            client.close()


if __name__ == "__main__":
    unittest.main()
