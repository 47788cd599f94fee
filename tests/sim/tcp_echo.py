#!/usr/bin/env python3
"""Plain TCP and UDP echo server for the socket tests.

TCP: every received byte is sent back.  UDP: every datagram is sent back to its sender.
Prints "READY <tcp-port> <udp-port>".
"""

import socket
import threading
import time

import simserver


class EchoServer(simserver.TcpServer):
    name = "tcp_echo"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("faults")
        group.add_argument("--delay", type=float, default=0.0, metavar="MS", help="wait before each echo")
        group.add_argument("--close-after", type=int, metavar="BYTES",
                           help="close orderly once this many bytes were echoed (0: right after accepting)")
        group.add_argument("--reset-after", type=int, metavar="BYTES",
                           help="close with a reset once this many bytes were received (0: right after accepting)")
        group.add_argument("--udp-stray", action="store_true",
                           help="send each UDP echo first from a second socket (another port), then the real one")

    def __init__(self, args):
        super().__init__(args)
        self.udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.udp.bind((args.host, 0))
        self.stray = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.stray.bind((args.host, 0))

    def ready_ports(self):
        return [self.listener.getsockname()[1], self.udp.getsockname()[1]]

    def start_other_threads(self):
        threading.Thread(target=self._udp_loop, daemon=True).start()

    def handle_connection(self, conn):
        args = self.args
        total = 0
        while True:
            for limit, reset in ((args.reset_after, True), (args.close_after, False)):
                if limit is not None and total >= limit:
                    self.close(conn, reset)
                    return
            chunk = conn.sock.recv(65536)
            if not chunk:
                return
            self.recorder.write("data", conn=conn.number, length=len(chunk))
            if args.reset_after is not None and total + len(chunk) >= args.reset_after:
                self.close(conn, reset=True)
                return
            if args.delay:
                time.sleep(args.delay / 1000.0)
            conn.sock.sendall(chunk)
            total += len(chunk)

    def _udp_loop(self):
        while True:
            data, peer = self.udp.recvfrom(65536)
            self.recorder.write("datagram", peer="%s:%d" % peer, length=len(data), payload_hex=data[:4096].hex())
            if self.args.delay:
                time.sleep(self.args.delay / 1000.0)
            if self.args.udp_stray:
                self.stray.sendto(data, peer)
            self.udp.sendto(data, peer)


if __name__ == "__main__":
    EchoServer.main(__doc__.splitlines()[0])
