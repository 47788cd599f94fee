"""Self-tests: secrets reach the simulators in files and never land in their records or command lines."""

import json
import os
import socket
import unittest

import frames
from launch import SimProcess
from test_servers import connect, read_frames, recv_exact

KEY = "0123456789abcdefghijklmnopqrstuvwxyz01"
TOKEN = "SecretToken0123456789abcdefghijklmnopqr"
PASSWORD = "Pass-词-0001"
SESSION_KEY = "SessionKey-0001"


def forms(secret):
    """The ways a secret could sit in a record: as text, or as hex of its UTF-8 or GBK bytes."""
    found = [secret]
    for coding in ("utf-8", "gbk"):
        raw = secret.encode(coding)
        found += [raw.hex(), raw.hex().upper()]
    return found


class SecretsTest(unittest.TestCase):
    def assert_kept_out(self, server, *secrets):
        with open(server.record_path, encoding="utf-8") as handle:
            record = handle.read()
        with open("/proc/%d/cmdline" % server.proc.pid, "rb") as handle:
            command_line = handle.read().decode("utf-8", "replace")
        self.assertTrue(record)
        for secret in secrets:
            for form in forms(secret):
                self.assertNotIn(form, record)
                self.assertNotIn(form, command_line)
        self.assertNotIn(KEY, command_line)

    def test_authentication_record_holds_neither_token_nor_password(self):
        ident = ["张三", PASSWORD, "00:11:22:33:44:55", "DISK1", "10.0.0.2", "0.0.0.0"]
        body = ["TRVK", TOKEN, "cnc", "investor", "2.0.2.0", 0, 0]
        codec = frames.Codec(KEY)
        with SimProcess("auth_server.py", "--rc4-key", KEY, "--token", TOKEN, "--password", PASSWORD,
                        "--session-key", "sk") as server:
            for password in (PASSWORD, "wrong"):
                ident[1] = password
                text = json.dumps([1001, "5", ident, body], ensure_ascii=False) + "\n\x00"
                with connect(server.port) as sock:
                    sock.sendall(codec.frame(text.encode("gbk"), 105, 2))
                    ((_, _, answer),) = read_frames(sock, 1, codec)
                status = json.loads(answer.rstrip(b"\x00").decode("gbk"))[2][0]
                self.assertEqual(status, 10000 if password == PASSWORD else 10001)
            records = server.wait_records("frame", 2)
            self.assert_kept_out(server, TOKEN, PASSWORD)
        self.assertEqual([r["request"]["password_ok"] for r in records], [True, False])
        self.assertTrue(all(r["request"]["token_ok"] for r in records))
        self.assertEqual(records[0]["json"][2][1], "<redacted>")
        self.assertEqual(records[0]["json"][3][1], "<redacted>")

    def test_proxy_record_holds_no_password(self):
        with SimProcess("socks5_proxy.py", "--user", "alice", "--password", PASSWORD) as proxy:
            with connect(proxy.port) as sock:
                sock.sendall(b"\x05\x01\x02")
                self.assertEqual(recv_exact(sock, 2), b"\x05\x02")
                raw = PASSWORD.encode("utf-8")
                sock.sendall(b"\x01\x05alice" + bytes([len(raw)]) + raw)
                self.assertEqual(recv_exact(sock, 2), b"\x01\x00")
            proxy.wait_records("auth")
            self.assert_kept_out(proxy, PASSWORD)

    def test_command_records_hold_no_session_key_nor_changed_passwords(self):
        codec = frames.Codec(KEY)
        command = json.dumps([2012, "6", [1000, 7, SESSION_KEY], {}]).encode("gbk")
        change = json.dumps([2048, "8", [1000, 7, SESSION_KEY], [1000, PASSWORD, "New-" + PASSWORD]],
                            ensure_ascii=False).encode("gbk")
        beat = json.dumps([3, [1000, SESSION_KEY]]).encode("gbk") + b"\n\x00"
        with SimProcess("trade_gateway.py", "--rc4-key", KEY, "--session-key", SESSION_KEY) as gateway:
            with connect(gateway.port) as sock:
                sock.sendall(codec.frame(command, 101, 2) + codec.frame(change, 101, 2) + codec.frame(beat, 3, 0))
                read_frames(sock, 3, codec)
            records = gateway.wait_records("frame", 3)
            self.assert_kept_out(gateway, SESSION_KEY, PASSWORD)
        self.assertEqual(records[0]["json"][2], [1000, 7, "<redacted>"])
        self.assertEqual(records[1]["json"][3], [1000, "<redacted>", "<redacted>"])
        self.assertTrue(records[2]["heartbeat"]["ok"])

    def test_secret_files_are_private(self):
        with SimProcess("auth_server.py", "--token", TOKEN) as server:
            with open("/proc/%d/cmdline" % server.proc.pid, "rb") as handle:
                words = handle.read().split(b"\x00")
            path = words[words.index(b"--token-file") + 1].decode()
            self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
            with open(path, encoding="utf-8") as handle:
                self.assertEqual(handle.read(), TOKEN)


if __name__ == "__main__":
    unittest.main()
