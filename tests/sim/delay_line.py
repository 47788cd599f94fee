#!/usr/bin/env python3
"""Delay line: a TUN device that gives TCP and UDP ports a set network distance.

The device gets --address (10.9.0.1/24 by default) and comes up; every IPv4 packet the host
routes into it is written back after a delay, with its source and destination addresses swapped.
A client on this host that connects to 10.9.0.2:PORT thus sends 10.9.0.1:c -> 10.9.0.2:PORT,
which comes back in as 10.9.0.2:c -> 10.9.0.1:PORT to a server listening on PORT (on 10.9.0.1 or
0.0.0.0); the server answers 10.9.0.2:c, which goes through the device again and reaches the
client as 10.9.0.2:PORT -> 10.9.0.1:c. Every packet to or from a port given with --delay PORT:MS
is held MS milliseconds, so a round trip (a TCP connect, a request and its answer) takes twice
MS; other packets are held --default-delay. A port nobody listens on answers a connect with a
reset after the same round trip.

Swapping the two addresses changes neither the IP header checksum nor the TCP or UDP checksum
(both are sums over 16-bit words, the pseudo-header's addresses included), so packets pass
unaltered otherwise. Delays run on a timer heap: a held packet never delays another one. At most
--queue packets wait; a packet beyond that, or one that is not sound IPv4, is dropped and
recorded ("drop" with its reason).

It needs CAP_NET_ADMIN and /dev/net/tun; run it in a private network namespace (unshare -n, or a
test process that entered one), so the device and its address are seen by nobody else.
Prints "READY" once the device is up.
"""

import argparse
import fcntl
import heapq
import os
import select
import socket
import struct
import sys
import threading
import time

import simserver

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
SIOCSIFADDR = 0x8916
SIOCSIFNETMASK = 0x891C
IFF_UP = 0x1
IFF_RUNNING = 0x40
PORTED_PROTOCOLS = (socket.IPPROTO_TCP, socket.IPPROTO_UDP)
MAX_PACKET = 65535


def parse_delay(text):
    """--delay PORT:MS"""
    port, sep, ms = text.partition(":")
    try:
        value = (int(port), float(ms))
    except ValueError:
        value = None
    if not sep or value is None or not 0 < value[0] < 65536 or not 0 <= value[1] <= 60000:
        raise argparse.ArgumentTypeError("expected PORT:MS (port 1..65535, 0..60000 ms), not %r" % text)
    return value


def positive(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value <= 0:
        raise argparse.ArgumentTypeError("expected a whole number above 0, not %r" % text)
    return value


def parse_address(text):
    """--address A.B.C.D/PREFIX"""
    host, sep, prefix = text.partition("/")
    try:
        socket.inet_aton(host)
        bits = int(prefix) if sep else 24
    except (OSError, ValueError):
        bits = -1
    if not 8 <= bits <= 30:
        raise argparse.ArgumentTypeError("expected A.B.C.D/PREFIX (prefix 8..30), not %r" % text)
    return host, bits


def ifreq(name, payload=b""):
    return struct.pack("16s", name.encode()) + payload.ljust(24, b"\0")


def sockaddr_in(host):
    return struct.pack("=H2s4s8s", socket.AF_INET, b"", socket.inet_aton(host), b"")


def open_device(name, host, bits):
    """Opens the TUN device, sets its address and brings it up; (file descriptor, device name)."""
    fd = os.open("/dev/net/tun", os.O_RDWR | os.O_CLOEXEC)
    try:
        answer = fcntl.ioctl(fd, TUNSETIFF, ifreq(name, struct.pack("H", IFF_TUN | IFF_NO_PI)))
        name = answer[:16].rstrip(b"\0").decode()
        mask = socket.inet_ntoa(struct.pack("!I", (0xFFFFFFFF << (32 - bits)) & 0xFFFFFFFF))
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
            fcntl.ioctl(control, SIOCSIFADDR, ifreq(name, sockaddr_in(host)))
            fcntl.ioctl(control, SIOCSIFNETMASK, ifreq(name, sockaddr_in(mask)))
            flags = struct.unpack_from("H", fcntl.ioctl(control, SIOCGIFFLAGS, ifreq(name)), 16)[0]
            fcntl.ioctl(control, SIOCSIFFLAGS, ifreq(name, struct.pack("H", flags | IFF_UP | IFF_RUNNING)))
    except OSError:
        os.close(fd)
        raise
    return fd, name


def turned(packet):
    """The packet with its addresses swapped and its two ports, or (None, reason) when it is not
    sound IPv4. The ports are None for a protocol without ports or a later fragment."""
    if len(packet) < 20 or packet[0] >> 4 != 4:
        return None, "not IPv4"
    header = (packet[0] & 0x0F) * 4
    total = struct.unpack_from("!H", packet, 2)[0]
    if header < 20 or total < header or total > len(packet):
        return None, "bad IPv4 lengths"
    out = bytearray(packet[:total])
    out[12:16], out[16:20] = packet[16:20], packet[12:16]
    ports = None
    fragment_offset = struct.unpack_from("!H", packet, 6)[0] & 0x1FFF
    if out[9] in PORTED_PROTOCOLS and fragment_offset == 0 and total >= header + 4:
        ports = struct.unpack_from("!HH", packet, header)
    return bytes(out), ports


class DelayLine:
    def __init__(self, args):
        self.args = args
        self.recorder = simserver.Recorder(args.record, "delay_line")
        self.delays = dict(args.delay)
        self.fd, self.device = open_device(args.device, *args.address)
        self.held = []  # heap of (due, sequence, packet)
        self.sequence = 0
        self.stop = threading.Event()

    def delay_of(self, ports):
        for port in ports or ():
            if port in self.delays:
                return self.delays[port]
        return self.args.default_delay

    def drop(self, reason, packet):
        self.recorder.write("drop", reason=reason, length=len(packet))
        simserver.log("delay_line", "dropped a packet of %d bytes: %s" % (len(packet), reason))

    def receive(self, now):
        packet = os.read(self.fd, MAX_PACKET)
        if packet and packet[0] >> 4 == 6:
            return  # the kernel's own IPv6 chatter on a new device
        out, ports = turned(packet)
        if out is None:
            self.drop(ports, packet)
        elif len(self.held) >= self.args.queue:
            self.drop("queue full", packet)
        else:
            self.sequence += 1
            heapq.heappush(self.held, (now + self.delay_of(ports) / 1000.0, self.sequence, out))

    def release_due(self, now):
        while self.held and self.held[0][0] <= now:
            packet = heapq.heappop(self.held)[2]
            try:
                os.write(self.fd, packet)
            except OSError as exc:
                self.drop("write failed: %s" % exc, packet)

    def run(self):
        sys.stdout.write("READY\n")
        sys.stdout.flush()
        end = time.monotonic() + self.args.lifetime if self.args.lifetime > 0 else None
        while not self.stop.is_set():
            now = time.monotonic()
            if end is not None and now >= end:
                return
            wait = 0.2 if not self.held else max(self.held[0][0] - now, 0.0)
            readable, _, _ = select.select([self.fd], [], [], min(wait, 0.2))
            now = time.monotonic()
            if readable:
                self.receive(now)
            self.release_due(now)

    def watch_stdin(self):
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except OSError:
            pass
        self.stop.set()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--delay", type=parse_delay, action="append", default=[], metavar="PORT:MS",
                        help="hold every packet to or from PORT for MS milliseconds (repeatable)")
    parser.add_argument("--default-delay", type=float, default=0.0, metavar="MS",
                        help="hold every other packet for MS milliseconds (default 0)")
    parser.add_argument("--address", type=parse_address, default=("10.9.0.1", 24), metavar="A.B.C.D/PREFIX",
                        help="the device's address (default 10.9.0.1/24); the peer is any other address "
                             "of the network, 10.9.0.2 for example")
    parser.add_argument("--device", default="delay%d", help="device name (default delay%%d: the kernel numbers it)")
    parser.add_argument("--queue", type=positive, default=4096, metavar="N", help="at most N packets held (default 4096)")
    parser.add_argument("--record", metavar="FILE", help="append the drops as JSON lines to FILE")
    parser.add_argument("--lifetime", type=float, default=900.0, metavar="SECONDS",
                        help="exit after this long so an abandoned delay line never lingers (0: never)")
    parser.add_argument("--watch-stdin", action="store_true",
                        help="exit when stdin reaches end of file (the starting test closed its pipe)")
    args = parser.parse_args(argv)
    try:
        line = DelayLine(args)
    except OSError as exc:
        parser.exit(2, "delay_line: cannot set up the TUN device (it needs CAP_NET_ADMIN and /dev/net/tun, "
                       "in a private network namespace): %s\n" % exc)
    if args.watch_stdin:
        threading.Thread(target=line.watch_stdin, daemon=True).start()
    line.run()


if __name__ == "__main__":
    main()
