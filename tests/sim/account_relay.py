"""The trade gateway's relay of account commands to the authentication server.

The client sends its account commands (2048 password change, 2042 profile, 2032 tag names, 2052
contests, 2138 contest entry) over the trade link; the gateway passes each request on to the
authentication server given by --account-server, in a frame of the same type and RC4 flag, and
hands its answer back unchanged.  --account-server-file names a file holding that HOST:PORT, read at
each relay, for a gateway that has to start before the authentication server (the broker's order:
the authentication server names the gateway in its answer).  Without either the gateway refuses
them ("未知命令").
"""

import socket

import frames

RELAYED = (2048, 2042, 2032, 2052, 2138)
UNREACHABLE = "账户服务器不可用"


def add_arguments(parser):
    group = parser.add_argument_group("account relay")
    group.add_argument("--account-server", metavar="HOST:PORT",
                       help="authentication server that answers the account commands %s" % (RELAYED,))
    group.add_argument("--account-server-file", metavar="FILE",
                       help="file holding that HOST:PORT, read at each relay")


def handlers(server):
    """The relayed codes for a JsonFrameServer, or nothing without an account server."""
    if not server.args.account_server and not server.args.account_server_file:
        return {}
    relay = AccountRelay(server)
    return {code: relay.forward for code in RELAYED}


def parse_address(text):
    host, _, port = text.strip().rpartition(":")
    return (host, int(port))


class AccountRelay:
    def __init__(self, server, timeout=5.0):
        self.fixed = parse_address(server.args.account_server) if server.args.account_server else None
        self.address_file = server.args.account_server_file
        self.server = server
        self.timeout = timeout

    @property
    def address(self):
        if self.fixed is not None:
            return self.fixed
        with open(self.address_file, encoding="utf-8") as handle:
            return parse_address(handle.read())

    def forward(self, conn, frame, request, entry):
        """The authentication server's whole answer (bytes), or a refusal when it gives none."""
        flags = frame.flags & frames.FRAME_RC4
        entry["relayed"] = True
        try:
            with socket.create_connection(self.address, timeout=self.timeout) as upstream:
                upstream.sendall(self.server.codec.frame(self.server.dump(request), frame.msg_type, flags))
                reader = frames.FrameReader()
                while True:
                    chunk = upstream.recv(65536)
                    if not chunk:
                        raise OSError("closed before answering")
                    got = reader.feed(chunk)
                    if got:
                        return self.server.codec.decode(got[0].wire, got[0].flags)
        except (OSError, ValueError, frames.GzipError, frames.FrameTooLarge) as exc:  # incl. no address yet
            entry.setdefault("errors", []).append("relay: %s" % exc)
            self.server.log("relay of %s failed: %s" % (request[0], exc))
            return [self.server.FAILURE, UNREACHABLE]
