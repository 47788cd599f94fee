#!/usr/bin/env python3
"""Simulated public-IP service: sends the caller's address as text and closes.

The client sends nothing; the answer is the peer address ("127.0.0.1") with no line end.
Prints "READY <port>".
"""

import time

import simserver

GARBAGE = b"\x00\xffnot an address\r\n<html>\x1f\x8b"


class PublicIpServer(simserver.TcpServer):
    name = "public_ip"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("answer")
        mode = group.add_mutually_exclusive_group()
        mode.add_argument("--garbage", action="store_true", help="send bytes that are no address")
        mode.add_argument("--text", help="send this text instead of the address")
        mode.add_argument("--silent", action="store_true", help="send nothing and keep the connection open")
        group.add_argument("--split", action="store_true", help="send the answer byte by byte")
        group.add_argument("--delay", type=float, default=0.0, metavar="MS", help="wait before answering")
        group.add_argument("--keep-open", action="store_true", help="do not close after answering")
        group.add_argument("--reset", action="store_true", help="close with a reset instead of answering")

    def handle_connection(self, conn):
        args = self.args
        if args.delay:
            time.sleep(args.delay / 1000.0)
        if args.reset:
            self.close(conn, reset=True)
            return
        if not args.silent:
            if args.garbage:
                answer = GARBAGE
            elif args.text is not None:
                answer = args.text.encode("utf-8")
            else:
                answer = conn.peer.rpartition(":")[0].encode("ascii")
            self.recorder.write("answer", conn=conn.number, answer_hex=answer.hex())
            pieces = [answer[k:k + 1] for k in range(len(answer))] if args.split else [answer]
            for piece in pieces:
                conn.sock.sendall(piece)
                if args.split:
                    time.sleep(0.01)
            if not args.keep_open:
                self.close(conn)
                return
        while conn.sock.recv(4096):  # hold the connection until the client goes
            pass


if __name__ == "__main__":
    PublicIpServer.main(__doc__.splitlines()[0])
