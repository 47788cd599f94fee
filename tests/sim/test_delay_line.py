"""Self-test of the delay line: packets turned around with their sums intact, and, in a network
namespace of its own (a child process), a connect that pays the round trip and data that passes
both ways unaltered."""

import contextlib
import ctypes
import errno
import io
import json
import os
import socket
import struct
import subprocess
import sys
import time
import unittest

import delay_line
from launch import SimProcess

CLONE_NEWNET = 0x40000000
CLONE_NEWUSER = 0x10000000
PEER = "10.9.0.2"
ECHO_MS = 40
REFUSED_MS = 15


def ones_complement_sum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total


def tcp_packet(src, dst, sport, dport, payload=b"", fragment=0):
    """An IPv4 TCP packet with sound IP and TCP checksums."""
    tcp = bytearray(struct.pack("!HHIIBBHHH", sport, dport, 1, 0, 5 << 4, 0x02, 65535, 0, 0) + payload)
    pseudo = socket.inet_aton(src) + socket.inet_aton(dst) + struct.pack("!BBH", 0, 6, len(tcp))
    struct.pack_into("!H", tcp, 16, 0xFFFF - ones_complement_sum(pseudo + bytes(tcp)))
    ip = bytearray(struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(tcp), 7, fragment, 64, 6, 0,
                               socket.inet_aton(src), socket.inet_aton(dst)))
    struct.pack_into("!H", ip, 10, 0xFFFF - ones_complement_sum(bytes(ip)))
    return bytes(ip + tcp)


class TurnTest(unittest.TestCase):
    def test_addresses_swap_and_every_sum_still_holds(self):
        out, ports = delay_line.turned(tcp_packet("10.9.0.1", PEER, 40000, 5000, b"payload") + b"tail")
        self.assertEqual(ports, (40000, 5000))
        self.assertEqual(out[12:16], socket.inet_aton(PEER))
        self.assertEqual(out[16:20], socket.inet_aton("10.9.0.1"))
        self.assertFalse(out.endswith(b"tail"), "bytes beyond the IP length are no part of the packet")
        self.assertEqual(ones_complement_sum(out[:20]), 0xFFFF)
        pseudo = out[12:20] + struct.pack("!BBH", 0, 6, len(out) - 20)
        self.assertEqual(ones_complement_sum(pseudo + out[20:]), 0xFFFF)

    def test_unsound_packets_are_refused_with_a_reason(self):
        sound = tcp_packet("10.9.0.1", PEER, 1, 2)
        cases = {
            "short": sound[:19],
            "IPv6": b"\x60" + sound[1:],
            "header length below 20": b"\x44" + sound[1:],
            "total beyond the data": sound[:2] + struct.pack("!H", len(sound) + 1) + sound[4:],
        }
        for name, packet in cases.items():
            with self.subTest(name):
                out, reason = delay_line.turned(packet)
                self.assertIsNone(out)
                self.assertIsInstance(reason, str)

    def test_later_fragments_have_no_ports(self):
        out, ports = delay_line.turned(tcp_packet("10.9.0.1", PEER, 1, 2, fragment=100))
        self.assertIsNotNone(out)
        self.assertIsNone(ports)

    def test_bad_options_are_refused(self):
        for option in (["--delay", "5000"], ["--delay", "x:5"], ["--delay", "0:5"], ["--delay", "80:-1"],
                       ["--address", "10.9.0.1/31"], ["--address", "nowhere/24"], ["--queue", "0"]):
            with self.subTest(option):
                text = io.StringIO()
                with contextlib.redirect_stderr(text), self.assertRaises(SystemExit) as ended:
                    delay_line.main(option)
                self.assertEqual(ended.exception.code, 2)
                self.assertIn("expected", text.getvalue())


class ThroughTheLineTest(unittest.TestCase):
    def test_connect_pays_the_round_trip_and_data_passes_intact(self):
        result = subprocess.run([sys.executable, __file__], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        seen = json.loads(result.stdout)
        self.assertGreaterEqual(seen["connect_ms"], 2 * ECHO_MS)
        self.assertTrue(seen["intact"], seen)
        self.assertTrue(all(peer.startswith(PEER + ":") for peer in seen["peers"]), seen)
        self.assertEqual(seen["refused_errno"], errno.ECONNREFUSED)
        self.assertGreaterEqual(seen["refused_ms"], 2 * REFUSED_MS)
        self.assertEqual(seen["drops"], [])


def enter_private_network():
    """Moves this (single-threaded) process into a network namespace of its own, inside a user
    namespace when it is not root."""
    libc = ctypes.CDLL(None, use_errno=True)
    uid, gid = os.geteuid(), os.getegid()
    flags = CLONE_NEWNET if uid == 0 else CLONE_NEWUSER | CLONE_NEWNET
    if libc.unshare(flags) != 0:
        code = ctypes.get_errno()
        raise OSError(code, "cannot enter a private network namespace (it needs root or unprivileged user "
                            "namespaces): %s" % os.strerror(code))
    if uid != 0:
        for name, text in (("setgroups", "deny"), ("uid_map", "0 %d 1" % uid), ("gid_map", "0 %d 1" % gid)):
            with open("/proc/self/" + name, "w", encoding="ascii") as handle:
                handle.write(text)


def through_the_line():
    """In the private namespace: an echo server and a refusing port behind the delay line."""
    with SimProcess("tcp_echo.py", "--host", "0.0.0.0") as echo:
        with socket.socket() as scratch:
            scratch.bind(("0.0.0.0", 0))
            refused = scratch.getsockname()[1]
        with SimProcess("delay_line.py", "--delay", "%d:%d" % (echo.port, ECHO_MS),
                        "--delay", "%d:%d" % (refused, REFUSED_MS)) as line:
            start = time.monotonic()
            sock = socket.create_connection((PEER, echo.port), timeout=10)
            connect_ms = (time.monotonic() - start) * 1000
            data = os.urandom(200000)
            sock.sendall(data)
            got = b""
            while len(got) < len(data):
                chunk = sock.recv(65536)
                if not chunk:
                    break
                got += chunk
            sock.close()
            start = time.monotonic()
            try:
                socket.create_connection((PEER, refused), timeout=10).close()
                refused_errno = 0
            except OSError as exc:
                refused_errno = exc.errno
            refused_ms = (time.monotonic() - start) * 1000
            drops = line.records("drop")
        peers = [e["peer"] for e in echo.records("connect")]
    return {"connect_ms": connect_ms, "intact": got == data, "peers": peers, "refused_errno": refused_errno,
            "refused_ms": refused_ms, "drops": drops}


if __name__ == "__main__":
    try:
        enter_private_network()
    except OSError as exc:
        sys.exit("delay line self-test: %s" % exc)
    print(json.dumps(through_the_line()))
