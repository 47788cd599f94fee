#!/usr/bin/env python3
"""Frame echo server: every received frame comes back with the same type and flags.

The payload is decoded (gzip, then RC4) and encoded again (RC4, then gzip), so a gzip-flagged
frame comes back as a real gzip member even when the client sent its payload uncompressed.
--push sends pattern frames of chosen sizes right after a connection is accepted.
Prints "READY <port>".
"""

import simserver


class FrameEchoServer(simserver.FrameServer):
    name = "frame_echo"
    default_echo = True


if __name__ == "__main__":
    FrameEchoServer.main(__doc__.splitlines()[0])
