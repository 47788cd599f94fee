"""Self-test of the one-command broker start: every server of its table answers, the secrets stay in
private files, and closing stdin stops them all."""

import base64
import json
import os
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

import account_relay
import admin_hub
import broker
import frames
from launch import HERE
from test_servers import connect, read_frames, recv_exact, socks_reply, socks_request


def secret(info, name):
    with open(info["secrets"][name], encoding="utf-8") as handle:
        return handle.read()


def heartbeat(sock, codec):
    beat = b'[3,[1,"k"]]\n\x00'
    sock.sendall(codec.frame(beat, 3, 0))
    return read_frames(sock, 1, codec) == [(4, 0, beat)]


def probe_gateway(server, info):
    with connect(server["port"]) as sock:
        return heartbeat(sock, frames.Codec(secret(info, "rc4_key")))


def probe_query(server, info):
    # The query link enciphers with the deployment's key; a session nobody issued is refused.
    codec = frames.Codec(secret(info, "rc4_key"))
    request = [9506, "8", [1, 1, "k"], {"trading_day": ["2024-06-01", "2024-06-30"], "currency": "CNY"}]
    with connect(server["port"]) as sock:
        sock.sendall(codec.frame(json.dumps(request).encode("gbk"), 105, frames.FRAME_RC4))
        ((msg_type, _, payload),) = read_frames(sock, 1, codec)
    return msg_type == 105 and json.loads(payload.decode("gbk"))[2] == [10001, "会话无效"]


def probe_auth(server, info):
    codec = frames.Codec(secret(info, "rc4_key"))
    request = [1001, "7", ["u", "p", "m", "d", "l", "i"],
               ["TRVK", secret(info, "client_token"), "ctc", "investor", "2.0.2.0", 0, 0]]
    with connect(server["port"]) as sock:
        sock.sendall(codec.frame(json.dumps(request).encode("gbk"), 105, 2))
        ((_, _, payload),) = read_frames(sock, 1, codec)
    result = json.loads(payload.decode("gbk"))[2]
    servers = info["servers"]
    address = "127.0.0.1:%d"
    listed = result[0] == 10000 and result[4][:4] == [address % servers["trade_gateway"]["port"],
                                                       address % servers["query"]["port"],
                                                       address % servers["market"]["port"],
                                                       address % servers["market_down"]["port"]]
    # The gateway knows the session the authentication server issued.
    session_id, investor_id, session_key = result[1:4]
    answers = []
    with connect(servers["trade_gateway"]["port"]) as sock:
        # The gateway authentication, then an account command the gateway relays to the
        # authentication server (whatever that server answers, it is no relay failure).
        for request in ([9, "8", [investor_id, session_id, session_key], {}],
                        [2042, "9", [investor_id, session_id, session_key], {}]):
            sock.sendall(codec.frame(json.dumps(request).encode("gbk"), 101, 2))
            ((_, _, payload),) = read_frames(sock, 1, codec)
            answers.append(json.loads(payload.decode("gbk"))[2])
        # A line of the push file the JSON file lists reaches the authenticated connection.
        with open(info["push_file"], "a", encoding="utf-8") as handle:
            handle.write('{"push": 10005, "body": [60001, "broker"]}\n')
        ((_, _, payload),) = read_frames(sock, 1, codec)
        pushed = json.loads(payload.decode("gbk")) == [10005, [60001, "broker"]]
    relayed = answers[1][1:] != [account_relay.UNREACHABLE] and answers[1][1:] != ["未知命令"]
    return listed and answers[0] == [10000] and relayed and pushed


def probe_market_auth(server, info):
    codec = frames.Codec(None)
    request = [5014, "8", ["", "m", "d", "l", "i"], ["TRVK", secret(info, "client_token"), "ctc"]]
    with connect(server["port"]) as sock:
        sock.sendall(codec.frame(json.dumps(request).encode("gbk"), 105, 0))
        ((_, _, payload),) = read_frames(sock, 1, codec)
    servers = info["servers"]
    return json.loads(payload.decode("gbk"))[2] == [10000, ["127.0.0.1:%d" % servers["market"]["port"],
                                                           "127.0.0.1:%d" % servers["market_down"]["port"]]]


def probe_realtime(server, info):
    # A TCP log-in, then a UDP ping, each answered.
    codec = frames.Codec(secret(info, "rc4_key"))
    with connect(server["ports"][0]) as sock:
        sock.sendall(codec.frame(json.dumps(["1", [1, 2, "k"], []]).encode("gbk") + b"\x00\x00", 9, 0))
        ((msg_type, _, payload),) = read_frames(sock, 1, codec)
    tcp_ok = msg_type == 9 and json.loads(payload.rstrip(b"\x00").decode("gbk")) == ["1", [10000]]
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
        udp.settimeout(5)
        udp.sendto(struct.pack("<IHHI", 0, 7, 0, 5) + b'[[1,2,"k"]]\n\x00', ("127.0.0.1", server["ports"][1]))
        ack, _ = udp.recvfrom(100)
    return tcp_ok and ack == struct.pack("<IHHI", 0, 8, 0, 5)


def probe_market(server, info):
    # The subscribed-instrument query on the market link, then the real-time side.
    codec = frames.Codec(None)
    with connect(server["port"]) as sock:
        sock.sendall(codec.frame(json.dumps(["1", [1, 2, "k"], {}]).encode("gbk") + b"\x00", 511, 0))
        ((msg_type, _, payload),) = read_frames(sock, 1, codec)
    answer = json.loads(payload.rstrip(b"\x00").decode("gbk"))
    return msg_type == 511 and answer[1][0] == 10000 and probe_realtime(server, info)


def probe_market_down(server, info):
    # Day bars in pages, then a tick download with the broker's log-in password.
    codec = frames.Codec(None)
    day = [505, "1", [1, 2, "k", "m", "d"], ["rb2405", {"start_date": 20240101, "end_date": 20241231}]]
    deals = [50001, 1, [2, secret(info, "login_password"), "m", "d"], ["rb2405", "20240305"]]
    with connect(server["port"]) as sock:
        sock.sendall(codec.frame(json.dumps(day).encode("gbk"), 101, 0))
        # 261 weekdays (from 01-02 on) in pages of 100, then the last answer.
        statuses = [json.loads(p.decode("gbk"))[2][0] for _, _, p in read_frames(sock, 4, codec)]
        sock.sendall(codec.frame(json.dumps(deals).encode("gbk"), 103, 0))
        parts = [json.loads(p.decode("gbk")) for _, _, p in read_frames(sock, 5, codec)]
    return statuses == [10003, 10003, 10003, 10000] and parts[-1] == [0, 259200]


def probe_public_ip(server, info):
    with connect(server["port"]) as sock:
        data = b""
        while True:
            chunk = sock.recv(100)
            if not chunk:
                return data == b"127.0.0.1"
            data += chunk


def probe_proxy(server, info):
    password = secret(info, "proxy_password").encode("utf-8")
    with connect(server["port"]) as sock:
        sock.sendall(b"\x05\x01\x02")
        recv_exact(sock, 2)
        sock.sendall(b"\x01\x06trader" + bytes([len(password)]) + password)
        if recv_exact(sock, 2) != b"\x01\x00":
            return False
        sock.sendall(socks_request(1, info["servers"]["trade_gateway"]["port"]))
        return socks_reply(sock)[0] == 0 and heartbeat(sock, frames.Codec(secret(info, "rc4_key")))


def probe_admin_hub(server, info):
    # The user permission with the deployment's access key issues a token that a later request passes
    # with; a wrong key is refused.
    def answer(pairs):
        text = "&".join("%s=%s" % (k, urllib.parse.quote(str(v), safe="")) for k, v in sorted(pairs.items()))
        with connect(server["port"]) as sock:
            sock.sendall(("GET /websocial/hub?%s HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n"
                          % text).encode("ascii"))
            raw = b""
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                raw += chunk
        return admin_hub.decode_body(raw.partition(b"\r\n\r\n")[2].split(b"\r\n")[1])

    permission = {"requestCode": 1002, "username": "u", "password": "p", "vendor": "TRVK",
                  "vendor_key": secret(info, "admin_access_key")}
    issued = answer(permission)
    refused = answer(dict(permission, vendor_key="wrong"))
    hot = answer({"requestCode": 3004, "token": issued[2]})
    return issued[1] == 10000 and refused[1:] == [10001, "接入密钥无效"] and hot[1] == 10000


def probe_smtp_sink(server, info):
    # The sink offers STARTTLS, and over TLS (its certificate checked against the run's authority)
    # takes the broker's mail account and refuses another password.
    import smtplib
    import ssl
    context = ssl.create_default_context(cafile=os.path.join(os.path.dirname(info["secrets"]["mail_password"]),
                                                             broker.MAIL_CA_FILE))
    results = []
    for password in (secret(info, "mail_password"), "wrong"):
        with smtplib.SMTP("127.0.0.1", server["port"], timeout=30) as client:
            client.starttls(context=context)
            try:
                client.login("mailer", password)
                results.append(True)
            except smtplib.SMTPAuthenticationError:
                results.append(False)
    return results == [True, False]
def probe_update(server, info):
    # The script offered to a client of an older script version, and its records from an offset.
    import struct
    with connect(server["port"]) as sock:
        sock.sendall(b"L" + struct.pack("<HI", 32, 0) + b"0.0.0.1".ljust(20, b"\0") + b"u".ljust(20, b"\0"))
        reply = recv_exact(sock, 5)
        size = struct.unpack("<i", reply[1:5])[0]
        text = b""
        while not text.endswith(b"\0"):
            text += recv_exact(sock, 1)
        sock.sendall(b"U" + struct.pack("<HI", 32, size - 10) + b"\0" * 40)
        header = recv_exact(sock, 9)
        data = recv_exact(sock, struct.unpack("<i", header[5:9])[0])
    return reply[:1] == b"L" and text == b"LuaScript\0" and header[:1] == b"U" and len(data) == 10 \
        and data.endswith(b"\n")


# A deeper check per script; a server whose script has none is only checked to accept connections.
PROBES = {
    "trade_gateway.py": probe_gateway,
    "query_server.py": probe_query,
    "auth_server.py": probe_auth,
    "market_auth.py": probe_market_auth,
    "public_ip.py": probe_public_ip,
    "realtime_server.py": probe_realtime,
    "market_server.py": probe_market,
    "market_down_server.py": probe_market_down,
    "socks5_proxy.py": probe_proxy,
    "admin_hub.py": probe_admin_hub,
    "smtp_sink.py": probe_smtp_sink,
    "update_server.py": probe_update,
}


def start_broker(test, args):
    """The broker started with args, and its lines up to READY."""
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, "broker.py")] + args,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    lines = []
    while not lines or not lines[-1].startswith("READY"):
        line = proc.stdout.readline().decode()
        if not line:
            proc.stdin.close()
            test.fail("broker ended: %s" % proc.stderr.read().decode())
        lines.append(line.strip())
    return proc, lines


class ServerArgsTest(unittest.TestCase):
    def test_words_go_to_their_server_in_order_and_unknown_names_fail(self):
        self.assertEqual(broker.server_args(["query=--past-day", "query=1000:20240103:2:1", "trade_gateway=--x=y"]),
                         {"query": ["--past-day", "1000:20240103:2:1"], "trade_gateway": ["--x=y"]})
        self.assertEqual(broker.server_args([]), {})
        for bad in ["nobody=--x", "query"]:
            with self.assertRaises(ValueError):
                broker.server_args([bad])


class BrokerTest(unittest.TestCase):
    def test_every_server_answers_and_all_stop_with_stdin(self):
        client_root = tempfile.TemporaryDirectory()
        self.addCleanup(client_root.cleanup)
        proc, lines = start_broker(self, ["--client-root", client_root.name])
        try:
            with open(lines[-1].split(" ", 1)[1], encoding="utf-8") as handle:
                info = json.load(handle)
            servers = info["servers"]
            self.assertEqual(list(servers), [name for name, _, _ in broker.SERVERS])
            self.assertEqual(lines[:-1], [" ".join([n] + ["127.0.0.1:%d" % p for p in s["ports"]])
                                          for n, s in servers.items()])
            for name, server in servers.items():
                with self.subTest(server=name):
                    probe = PROBES.get(server["script"])
                    if probe is None:
                        connect(server["port"]).close()
                    else:
                        self.assertTrue(probe(server, info))
                    with open("/proc/%d/cmdline" % server["pid"], "rb") as handle:
                        command_line = handle.read().decode("utf-8", "replace")
                    for value in broker.SECRETS.values():
                        self.assertNotIn(value, command_line)
            for path in info["secrets"].values():
                self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
            folder = os.path.dirname(info["secrets"]["rc4_key"])
            self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
            self.check_client_settings(client_root.name, info)
        finally:
            proc.stdin.close()
            self.assertEqual(proc.wait(20), 0)
            proc.stdout.close()
            proc.stderr.close()
        # Every server is gone, and so is the broker's folder.
        deadline = time.monotonic() + 5
        for server in servers.values():
            while os.path.exists("/proc/%d" % server["pid"]) and time.monotonic() < deadline:
                time.sleep(0.02)
            with self.assertRaises(OSError):
                socket.create_connection(("127.0.0.1", server["port"]), timeout=1).close()
        self.assertFalse(os.path.exists(folder))

    def check_client_settings(self, root, info):
        """The client's deployment settings and stored log-in servers name the broker's servers."""
        config = os.path.join(root, "config")
        deploy_path = os.path.join(config, "deploy.json")
        self.assertEqual(os.stat(deploy_path).st_mode & 0o777, 0o600)
        with open(deploy_path, encoding="utf-8") as handle:
            deploy = json.load(handle)
        self.assertEqual(deploy["rc4_key"], secret(info, "rc4_key"))
        self.assertEqual(deploy["client_token"], secret(info, "client_token"))
        self.assertEqual(deploy["public_ip_server"]["port"], info["servers"]["public_ip"]["port"])
        self.assertEqual(deploy["admin_server"]["port"], info["servers"]["admin_hub"]["port"])
        self.assertEqual(deploy["admin_access_key"], secret(info, "admin_access_key"))
        self.assertEqual(deploy["mail"]["port"], info["servers"]["smtp_sink"]["port"])
        self.assertEqual(deploy["mail"]["password"], secret(info, "mail_password"))
        self.assertTrue(os.path.isfile(deploy["mail"]["ca_file"]))
        database = os.path.join(config, "local.db")
        self.assertEqual(os.stat(database).st_mode & 0o777, 0o600)
        with sqlite3.connect(database) as db:
            (value,) = db.execute("SELECT value FROM settings WHERE key = 'client_login'").fetchone()
        db.close()
        servers = json.loads(value)["Servers"]
        self.assertEqual(servers["Trade"]["CtcPort"], info["servers"]["auth"]["port"])
        self.assertEqual(servers["Market"]["CncPort"], info["servers"]["market_auth"]["port"])
        stored = json.loads(value)
        self.assertEqual((stored["Server"], stored["Port"]), ("127.0.0.1", info["servers"]["update"]["port"]))
        self.assertEqual(len(base64.b64decode(deploy["update_public_key"], validate=True)), 32)
        # The network-check board names the broker's servers, as a client's network node would.
        with open(os.path.join(root, "log", "NetCheck.log"), "rb") as handle:
            board = handle.read().decode("utf-8").split("\r\n")
        ports = info["servers"]
        self.assertEqual(board[1:8], ["认证服务器--127.0.0.1:%d" % ports["auth"]["port"],
                                      "交易服务器--127.0.0.1:%d" % ports["trade_gateway"]["port"],
                                      "行情认证服务器--127.0.0.1:%d" % ports["market_auth"]["port"],
                                      "实时行情(TCP)--127.0.0.1:%d" % ports["realtime"]["ports"][0],
                                      "查询服务器--127.0.0.1:%d" % ports["query"]["port"],
                                      "行情下载--127.0.0.1:%d" % ports["market_down"]["port"], ""])


class CheckBoardTest(unittest.TestCase):
    def test_a_board_is_written_only_where_none_exists(self):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        servers = {server: {"host": "127.0.0.1", "port": 7000 + i}
                   for i, (_, server) in enumerate(broker.BOARD_LINES)}
        broker.write_check_board(root.name, servers)
        path = os.path.join(root.name, "log", "NetCheck.log")
        with open(path, "rb") as handle:
            written = handle.read()
        self.assertTrue(written.startswith(("*" * 36 + "网络检测打印" + "*" * 36 + "\r\n").encode("utf-8")))
        self.assertTrue(written.endswith("行情下载--127.0.0.1:7005\r\n".encode("utf-8")))
        self.assertEqual(written.count(b"\r\n"), 7)
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
        with open(path, "wb") as handle:
            handle.write(b"the user's own board\r\n")
        broker.write_check_board(root.name, servers)
        with open(path, "rb") as handle:
            self.assertEqual(handle.read(), b"the user's own board\r\n")


def auth_code(info, user, password):
    """The result code of a log-in (1001) at the broker's authentication server."""
    codec = frames.Codec(secret(info, "rc4_key"))
    request = [1001, "9", [user, password, "m", "d", "l", "i"],
               ["TRVK", secret(info, "client_token"), "ctc", "investor", "2.0.2.0", 0, 0]]
    with connect(info["servers"]["auth"]["port"]) as sock:
        sock.sendall(codec.frame(json.dumps(request).encode("gbk"), 105, 2))
        ((_, _, payload),) = read_frames(sock, 1, codec)
    return json.loads(payload.decode("gbk"))[2][0]


class DemoUserTest(unittest.TestCase):
    def test_only_the_demo_account_passes_and_the_client_remembers_its_name_only(self):
        client_root = tempfile.TemporaryDirectory()
        self.addCleanup(client_root.cleanup)
        proc, lines = start_broker(self, ["--client-root", client_root.name, "--demo-user", "DEMO-7"])
        try:
            demo = [line for line in lines if line.startswith("DEMO ")]
            self.assertEqual(len(demo), 1)
            _, user, password = demo[0].split(" ")
            self.assertEqual(user, "DEMO-7")
            self.assertRegex(password, r"^[A-Za-z0-9]{12}$")
            with open(lines[-1].split(" ", 1)[1], encoding="utf-8") as handle:
                info = json.load(handle)
            path = info["secrets"]["demo_password"]
            self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
            self.assertEqual(secret(info, "demo_password"), password)
            with open("/proc/%d/cmdline" % info["servers"]["auth"]["pid"], "rb") as handle:
                self.assertNotIn(password, handle.read().decode("utf-8", "replace"))
            self.assertEqual(auth_code(info, "DEMO-7", password), 10000)
            self.assertNotEqual(auth_code(info, "DEMO-7", password + "x"), 10000)
            self.assertNotEqual(auth_code(info, "OTHER", password), 10000)
            # A password typed into the user-name field (which capitalises it) is refused and kept
            # out of the record like a password; a known name stays in it.
            self.assertNotEqual(auth_code(info, password.upper(), "x"), 10000)
            with open(info["servers"]["auth"]["record"], encoding="utf-8") as handle:
                record = handle.read()
            self.assertNotIn(password.upper(), record)
            self.assertIn("DEMO-7", record)
            database = os.path.join(client_root.name, "config", "local.db")
            with sqlite3.connect(database) as db:
                (value,) = db.execute("SELECT value FROM settings WHERE key = 'client_login'").fetchone()
            db.close()
            account = json.loads(value)["Account"]
            self.assertEqual((account["UserName"], account["LiveUserName"], account["Remember"], account["Mode"]),
                             ("DEMO-7", "DEMO-7", 1, 0))
            self.assertNotIn(password, value)
        finally:
            proc.stdin.close()
            self.assertEqual(proc.wait(20), 0)
            proc.stdout.close()
            proc.stderr.close()

    def test_a_name_the_dialog_would_refuse_is_refused(self):
        for name in ["", "A B", "A_B", "X" * 21, "张三"]:
            with self.subTest(name=name):
                result = subprocess.run([sys.executable, os.path.join(HERE, "broker.py"), "--demo-user", name],
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"demo user name", result.stderr)


if __name__ == "__main__":
    unittest.main()
