#!/usr/bin/env python3
"""SOCKS5 proxy (RFC 1928 with RFC 1929 user and password) for the socket tests.

Methods 00 (none) and 02 (user and password); commands CONNECT (address types 1, 3 and 4) and
UDP ASSOCIATE, which opens a UDP relay on the proxy's address for as long as the control
connection lives.  Relay datagrams carry the header 00 00 FRAG ATYP ADDR PORT; the relay takes
only fragment 0 and answers with fragment 0 and the sender's IPv4 address unless told otherwise.
Prints "READY <port>".
"""

import ipaddress
import select
import socket
import struct
import threading
import time

import simserver

REP_SUCCEEDED = 0
REP_GENERAL_FAILURE = 1
REP_NETWORK_UNREACHABLE = 3
REP_HOST_UNREACHABLE = 4
REP_CONNECTION_REFUSED = 5
REP_COMMAND_NOT_SUPPORTED = 7
REP_ADDRESS_TYPE_NOT_SUPPORTED = 8


class Closed(Exception):
    """The client went away or broke the protocol; the connection is over."""


def recv_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise Closed("client closed during negotiation")
        data += chunk
    return data


def read_address(sock, atyp):
    """DST.ADDR and DST.PORT of a request; returns (host text, port)."""
    if atyp == 1:
        host = socket.inet_ntoa(recv_exact(sock, 4))
    elif atyp == 3:
        host = recv_exact(sock, recv_exact(sock, 1)[0]).decode("ascii", "replace")
    elif atyp == 4:
        host = socket.inet_ntop(socket.AF_INET6, recv_exact(sock, 16))
    else:
        return None, None
    (port,) = struct.unpack(">H", recv_exact(sock, 2))
    return host, port


def parse_udp_header(datagram):
    """(frag, host, port, payload) of a datagram sent to the relay; None when it is too short."""
    if len(datagram) < 4:
        return None
    frag, atyp = datagram[2], datagram[3]
    pos = 4
    if atyp == 1 and len(datagram) >= pos + 6:
        host = socket.inet_ntoa(datagram[pos:pos + 4])
        pos += 4
    elif atyp == 4 and len(datagram) >= pos + 18:
        host = socket.inet_ntop(socket.AF_INET6, datagram[pos:pos + 16])
        pos += 16
    elif atyp == 3 and len(datagram) > pos and len(datagram) >= pos + 1 + datagram[pos] + 2:
        host = datagram[pos + 1:pos + 1 + datagram[pos]].decode("ascii", "replace")
        pos += 1 + datagram[pos]
    else:
        return None
    (port,) = struct.unpack(">H", datagram[pos:pos + 2])
    return frag, host, port, datagram[pos + 2:]


def unmapped(host):
    """An IPv4-mapped IPv6 address as its IPv4 text (the proxy itself speaks IPv4 only)."""
    try:
        address = ipaddress.ip_address(host)
    except ValueError:
        return host
    if address.version == 6 and address.ipv4_mapped is not None:
        return str(address.ipv4_mapped)
    return host


class Socks5Proxy(simserver.TcpServer):
    name = "socks5_proxy"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        auth = parser.add_argument_group("authentication")
        auth.add_argument("--user", help="require method 02 with this user (default: method 00)")
        auth.add_argument("--password", help="password of --user")
        auth.add_argument("--password-file", metavar="FILE", help="read the password of --user from FILE")
        faults = parser.add_argument_group("switches")
        faults.add_argument("--refuse", choices=["method", "auth", "connect"],
                            help="refuse at this stage: method = 05 FF, auth = 01 01, "
                                 "connect = reply code --refuse-code to CONNECT and UDP ASSOCIATE")
        faults.add_argument("--refuse-code", type=int, default=REP_CONNECTION_REFUSED, metavar="REP")
        faults.add_argument("--auth-status", type=lambda s: int(s, 0), default=1, metavar="STATUS",
                            help="the status byte of a refused authentication (RFC 1929: not 0; "
                                 "default 1)")
        faults.add_argument("--reply-method", type=lambda s: int(s, 0), metavar="M",
                            help="select this method whatever the client offered")
        faults.add_argument("--byte-by-byte", action="store_true",
                            help="send every reply one byte per write with --byte-delay between")
        faults.add_argument("--byte-delay", type=float, default=20.0, metavar="MS")
        faults.add_argument("--extra-data", metavar="TEXT",
                            help="bytes sent right behind the CONNECT reply, in the same write")
        faults.add_argument("--reply-atyp", type=int, choices=[1, 3, 4], default=1,
                            help="address type of the bound address in replies: 1 IPv4, 3 a name "
                                 "(--reply-domain), 4 the IPv4-mapped IPv6 address")
        faults.add_argument("--reply-domain", default="localhost", help="name sent with --reply-atyp 3")
        faults.add_argument("--relay-zero", action="store_true",
                            help="the UDP ASSOCIATE reply names 0.0.0.0 (the client must use the proxy's address)")
        faults.add_argument("--udp-frag", type=int, default=0, metavar="N",
                            help="fragment number in datagrams the relay sends to the client")
        faults.add_argument("--udp-spoof-source", metavar="IP:PORT",
                            help="name this source in datagrams the relay sends to the client")

    def __init__(self, args):
        super().__init__(args)
        self.password = simserver.read_secret(args.password, args.password_file) or ""

    # -- negotiation -------------------------------------------------------------------------

    def handle_connection(self, conn):
        conn.sock.settimeout(10.0)
        try:
            self.negotiate(conn)
        except (Closed, socket.timeout) as exc:
            self.recorder.write("error", conn=conn.number, error=str(exc))
            self.log("connection %d: %s" % (conn.number, exc))

    def send_reply(self, conn, data):
        if not self.args.byte_by_byte:
            conn.sock.sendall(data)
            return
        for k in range(len(data)):
            conn.sock.sendall(data[k:k + 1])
            time.sleep(self.args.byte_delay / 1000.0)

    def negotiate(self, conn):
        args = self.args
        version, count = recv_exact(conn.sock, 2)
        methods = list(recv_exact(conn.sock, count))
        self.recorder.write("greeting", conn=conn.number, version=version, methods=methods)
        if version != 5:
            raise Closed("greeting version %d" % version)
        if args.refuse == "method":
            method = 0xFF
        elif args.reply_method is not None:
            method = args.reply_method
        else:
            wanted = 2 if args.user is not None else 0
            method = wanted if wanted in methods else 0xFF
        self.send_reply(conn, bytes([5, method]))
        if method == 0xFF:
            self.close(conn)
            return
        if method == 2 and not self.authenticate(conn):
            return
        version, command, _, atyp = recv_exact(conn.sock, 4)
        host, port = read_address(conn.sock, atyp)
        self.recorder.write("request", conn=conn.number, version=version, command=command, atyp=atyp,
                            host=host, port=port)
        if version != 5:
            raise Closed("request version %d" % version)
        if host is None:
            self.refuse_request(conn, REP_ADDRESS_TYPE_NOT_SUPPORTED)
        elif args.refuse == "connect":
            self.refuse_request(conn, args.refuse_code)
        elif command == 1:
            self.connect(conn, unmapped(host), port)
        elif command == 3:
            self.associate(conn, port)
        else:
            self.refuse_request(conn, REP_COMMAND_NOT_SUPPORTED)

    def authenticate(self, conn):
        version, length = recv_exact(conn.sock, 2)
        user = recv_exact(conn.sock, length)
        password = recv_exact(conn.sock, recv_exact(conn.sock, 1)[0])
        # Without --user (method 02 forced by --reply-method) any credentials pass.
        expected = self.args.user is None or (
            user == self.args.user.encode("utf-8") and password == self.password.encode("utf-8"))
        accepted = version == 1 and self.args.refuse != "auth" and expected
        self.recorder.write("auth", conn=conn.number, version=version, user=user.decode("utf-8", "replace"),
                            accepted=accepted)
        self.send_reply(conn, bytes([1, 0 if accepted else self.args.auth_status & 0xFF]))
        if not accepted:
            self.close(conn)
        return accepted

    def bound_address(self, ip, port):
        """ATYP, BND.ADDR and BND.PORT of a reply, in the address type chosen by --reply-atyp."""
        atyp = self.args.reply_atyp
        if atyp == 3:
            name = (ip if ip == "0.0.0.0" else self.args.reply_domain).encode("ascii")
            return bytes([3, len(name)]) + name + struct.pack(">H", port)
        if atyp == 4:
            text = "::" if ip == "0.0.0.0" else "::ffff:" + ip
            return bytes([4]) + socket.inet_pton(socket.AF_INET6, text) + struct.pack(">H", port)
        return bytes([1]) + socket.inet_aton(ip) + struct.pack(">H", port)

    def reply(self, conn, code, ip="0.0.0.0", port=0, extra=b""):
        self.recorder.write("reply", conn=conn.number, code=code, address=ip, port=port)
        self.send_reply(conn, bytes([5, code, 0]) + self.bound_address(ip, port) + extra)

    def refuse_request(self, conn, code):
        self.reply(conn, code)
        self.close(conn)

    # -- CONNECT -----------------------------------------------------------------------------

    def connect(self, conn, host, port):
        try:
            target = socket.create_connection((host, port), timeout=5.0)
        except ConnectionRefusedError:
            return self.refuse_request(conn, REP_CONNECTION_REFUSED)
        except socket.gaierror:
            return self.refuse_request(conn, REP_HOST_UNREACHABLE)
        except (socket.timeout, TimeoutError):
            return self.refuse_request(conn, REP_HOST_UNREACHABLE)
        except OSError as exc:
            code = REP_NETWORK_UNREACHABLE if exc.errno == 101 else REP_GENERAL_FAILURE
            return self.refuse_request(conn, code)
        target.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        ip, bound_port = target.getsockname()[:2]
        extra = (self.args.extra_data or "").encode("utf-8")
        self.reply(conn, REP_SUCCEEDED, ip, bound_port, extra)
        conn.sock.settimeout(None)
        self.relay(conn, target)

    def relay(self, conn, target):
        """Copies both ways; an orderly close is passed on as one, a reset as a reset."""
        peers = {conn.sock: target, target: conn.sock}
        open_reads = [conn.sock, target]
        try:
            while open_reads:
                readable, _, _ = select.select(open_reads, [], [])
                for sock in readable:
                    other = peers[sock]
                    try:
                        data = sock.recv(65536)
                    except ConnectionResetError:
                        self.recorder.write("peer_reset", conn=conn.number,
                                            side="client" if sock is conn.sock else "target")
                        simserver.reset_close(other)
                        if other is conn.sock:
                            conn.closed = True
                        return
                    if data:
                        other.sendall(data)
                        continue
                    open_reads.remove(sock)
                    try:
                        other.shutdown(socket.SHUT_WR)
                    except OSError:
                        pass
        except OSError as exc:
            self.log("connection %d: relay: %s" % (conn.number, exc))
        finally:
            target.close()

    # -- UDP ASSOCIATE -----------------------------------------------------------------------

    def associate(self, conn, announced_port):
        relay = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        relay.bind((self.args.host, 0))
        relay_ip, relay_port = relay.getsockname()[:2]
        client_ip = conn.sock.getpeername()[0]
        self.reply(conn, REP_SUCCEEDED, "0.0.0.0" if self.args.relay_zero else relay_ip, relay_port)
        stop = threading.Event()
        thread = threading.Thread(target=self.run_relay, args=(conn, relay, client_ip, announced_port, stop),
                                  daemon=True)
        thread.start()
        conn.sock.settimeout(None)
        try:
            while conn.sock.recv(4096):  # the association lives as long as its control connection
                pass
        except OSError:
            pass
        stop.set()
        thread.join()
        relay.close()

    def run_relay(self, conn, relay, client_ip, client_port, stop):
        client_port = client_port or None
        while not stop.is_set():
            readable, _, _ = select.select([relay], [], [], 0.1)
            if not readable:
                continue
            data, (src_ip, src_port) = relay.recvfrom(65536)
            from_client = src_ip == client_ip and (client_port is None or src_port == client_port)
            if from_client:
                client_port = src_port
                self.relay_from_client(conn, relay, data)
            elif client_port is not None:
                self.relay_to_client(conn, relay, data, src_ip, src_port, (client_ip, client_port))

    def relay_from_client(self, conn, relay, data):
        parsed = parse_udp_header(data)
        if parsed is None:
            self.recorder.write("udp", conn=conn.number, direction="from_client", error="short header",
                                length=len(data))
            return
        frag, host, port, payload = parsed
        self.recorder.write("udp", conn=conn.number, direction="from_client", frag=frag, host=host, port=port,
                            length=len(payload), rsv_zero=data[:2] == b"\x00\x00")
        if frag != 0:
            return
        try:
            relay.sendto(payload, (unmapped(host), port))
        except OSError as exc:
            self.log("connection %d: relay send: %s" % (conn.number, exc))

    def relay_to_client(self, conn, relay, data, src_ip, src_port, client):
        if self.args.udp_spoof_source:
            src_ip, _, port_text = self.args.udp_spoof_source.rpartition(":")
            src_port = int(port_text)
        header = bytes([0, 0, self.args.udp_frag & 0xFF, 1]) + socket.inet_aton(src_ip) + struct.pack(">H", src_port)
        self.recorder.write("udp", conn=conn.number, direction="to_client", frag=self.args.udp_frag,
                            host=src_ip, port=src_port, length=len(data))
        relay.sendto(header + data, client)


if __name__ == "__main__":
    Socks5Proxy.main(__doc__.splitlines()[0])
