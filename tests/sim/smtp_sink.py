#!/usr/bin/env python3
"""Simulated SMTP server (mail sink): takes mail over STARTTLS or SMTPS with AUTH LOGIN and keeps it.

Speaks EHLO/HELO, STARTTLS, AUTH LOGIN (offered only once TLS is up), MAIL (with SIZE=), RCPT,
DATA, RSET, NOOP and QUIT. Its certificate, for 127.0.0.1, and the authority that signed it are
made for the run with the openssl command; --ca-out writes the authority a client must trust.
Each mail is kept as mail-N.eml (mode 0600) in the --mail-dir folder (mode 0700). The record holds
the dialogue with every AUTH payload redacted. Prints "READY <port>".
"""

import base64
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading

import simserver


def openssl(*args, cwd):
    """Runs the openssl command with an argument vector (no shell)."""
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


def make_authority(folder, name):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)


def make_certificates(folder, other_authority):
    """Makes the trusted authority (trusted.pem) and a server certificate for 127.0.0.1 signed by
    it, or by another authority when other_authority is set. Returns (cert, key, trusted CA)."""
    make_authority(folder, "trusted")
    signer = "trusted"
    if other_authority:
        make_authority(folder, "other")
        signer = "other"
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1", cwd=folder)
    with open(os.path.join(folder, "server.ext"), "w", encoding="ascii") as handle:
        handle.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", signer + ".pem", "-CAkey", signer + ".key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext", cwd=folder)
    return (os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"),
            os.path.join(folder, "trusted.pem"))


class SmtpSink(simserver.TcpServer):
    name = "smtp_sink"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("mail")
        group.add_argument("--user", default="mailer", help="the account that may log in")
        group.add_argument("--password", help="its password (use a dummy value in tests)")
        group.add_argument("--password-file", metavar="FILE", help="read the password from FILE")
        group.add_argument("--mail-dir", metavar="DIR", help="keep the mails here (default: a folder of the run)")
        group.add_argument("--ca-out", metavar="FILE", help="write the authority a client must trust to FILE")
        group.add_argument("--smtps", action="store_true", help="TLS from the first byte instead of STARTTLS")
        faults = parser.add_argument_group("faults")
        faults.add_argument("--refuse-login", action="store_true", help="answer every log-in with 535")
        faults.add_argument("--refuse-recipient", action="store_true", help="answer every RCPT with 550")
        faults.add_argument("--no-starttls", action="store_true", help="offer no STARTTLS (and so no AUTH)")
        faults.add_argument("--other-authority", action="store_true",
                            help="present a certificate signed by an authority other than --ca-out's")
        faults.add_argument("--drop-in-data", action="store_true", help="close the connection during DATA")
        faults.add_argument("--size-limit", type=int, default=0, metavar="BYTES",
                            help="announce SIZE BYTES and refuse larger mail with 552")

    def __init__(self, args):
        super().__init__(args)
        self.password = simserver.read_secret(args.password, args.password_file) or ""
        # The certificates and the mails live beside the record (the broker's or the test's own
        # folder), never in the user's temporary folder; the folder goes when the sink ends.
        self.folder = tempfile.mkdtemp(prefix="smtp_sink-",
                                       dir=os.path.dirname(os.path.abspath(args.record)) if args.record else None)
        cert, key, trusted = make_certificates(self.folder, args.other_authority)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        if args.ca_out:
            shutil.copyfile(trusted, args.ca_out)
        self.mail_dir = args.mail_dir or os.path.join(self.folder, "mail")
        os.makedirs(self.mail_dir, mode=0o700, exist_ok=True)
        os.chmod(self.mail_dir, 0o700)
        self.count = 0
        self.count_lock = threading.Lock()

    def serve(self):
        try:
            super().serve()
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)

    # --- one connection -------------------------------------------------------------------

    def handle_connection(self, conn):
        session = {"sock": conn.sock, "buffer": b"", "tls": False, "authed": False,
                   "from": None, "rcpt": [], "ehlo": False}
        if self.args.smtps:
            session["sock"] = self.context.wrap_socket(conn.sock, server_side=True)
            session["tls"] = True
        self.reply(conn, session, "220 127.0.0.1 qv mail sink ready")
        while True:
            line = self.read_line(session)
            if line is None:
                return
            verb, _, rest = line.partition(" ")
            verb = verb.upper()
            if verb == "AUTH":
                mechanism = rest.split(" ")[0].upper()
                self.recorder.write("command", conn=conn.number, line="AUTH " + mechanism +
                                    (" <redacted>" if " " in rest else ""))
            else:
                self.recorder.write("command", conn=conn.number, line=line)
            handler = getattr(self, "on_" + verb.lower(), None)
            if handler is None:
                self.reply(conn, session, "502 5.5.2 command not recognised")
            elif handler(conn, session, rest) is False:
                return

    def read_line(self, session):
        while b"\r\n" not in session["buffer"]:
            if len(session["buffer"]) > 4096:
                return None
            try:
                chunk = session["sock"].recv(4096)
            except (OSError, ssl.SSLError):
                return None
            if not chunk:
                return None
            session["buffer"] += chunk
        line, _, session["buffer"] = session["buffer"].partition(b"\r\n")
        return line.decode("utf-8", "replace")

    def reply(self, conn, session, text):
        self.recorder.write("reply", conn=conn.number, line=text.splitlines()[-1])
        session["sock"].sendall(text.replace("\n", "\r\n").encode("utf-8") + b"\r\n")

    def on_helo(self, conn, session, rest):
        session["ehlo"] = True
        self.reply(conn, session, "250 127.0.0.1")

    def on_ehlo(self, conn, session, rest):
        session["ehlo"] = True
        lines = ["250-127.0.0.1"]
        lines.append("250-SIZE %d" % self.args.size_limit if self.args.size_limit else "250-SIZE")
        if not session["tls"] and not self.args.no_starttls:
            lines.append("250-STARTTLS")
        if session["tls"]:
            lines.append("250-AUTH LOGIN")
        lines.append("250 8BITMIME")
        self.reply(conn, session, "\n".join(lines))

    def on_starttls(self, conn, session, rest):
        if session["tls"] or self.args.no_starttls:
            self.reply(conn, session, "502 5.5.1 STARTTLS not offered")
            return None
        self.reply(conn, session, "220 2.0.0 ready to start TLS")
        try:
            session["sock"] = self.context.wrap_socket(session["sock"], server_side=True)
        except (OSError, ssl.SSLError) as exc:
            self.recorder.write("tls_failed", conn=conn.number, error=str(exc))
            return False
        session.update(tls=True, ehlo=False, authed=False, buffer=b"")
        self.recorder.write("tls", conn=conn.number)
        return None

    def on_auth(self, conn, session, rest):
        words = rest.split(" ")
        if not session["tls"]:
            self.reply(conn, session, "530 5.7.0 must issue a STARTTLS command first")
            return None
        if words[0].upper() != "LOGIN":
            self.reply(conn, session, "504 5.5.4 mechanism not supported")
            return None
        if len(words) > 1:
            user_b64 = words[1]
        else:
            self.reply(conn, session, "334 VXNlcm5hbWU6")
            user_b64 = self.read_line(session)
            if user_b64 is None:
                return False
        self.reply(conn, session, "334 UGFzc3dvcmQ6")
        password_b64 = self.read_line(session)
        if password_b64 is None:
            return False
        try:
            user = base64.b64decode(user_b64).decode("utf-8", "replace")
            password = base64.b64decode(password_b64).decode("utf-8", "replace")
        except ValueError:
            user, password = "", None
        password_ok = password == self.password
        ok = user == self.args.user and password_ok and not self.args.refuse_login
        self.recorder.write("auth", conn=conn.number, user=user if user == self.args.user else "<redacted>",
                            password_ok=password_ok, accepted=ok)
        if not ok:
            self.reply(conn, session, "535 5.7.8 authentication credentials invalid")
            return None
        session["authed"] = True
        self.reply(conn, session, "235 2.7.0 authentication successful")
        return None

    def on_mail(self, conn, session, rest):
        if not session["authed"]:
            self.reply(conn, session, "530 5.7.0 authentication required")
            return None
        address, _, params = rest.partition(">")
        for param in params.split():
            key, _, value = param.partition("=")
            if key.upper() == "SIZE" and self.args.size_limit and value.isdigit() \
                    and int(value) > self.args.size_limit:
                self.reply(conn, session, "552 5.3.4 message size exceeds fixed limit")
                return None
        session["from"] = address.partition("<")[2]
        session["rcpt"] = []
        self.reply(conn, session, "250 2.1.0 sender OK")
        return None

    def on_rcpt(self, conn, session, rest):
        if session["from"] is None:
            self.reply(conn, session, "503 5.5.1 need MAIL first")
            return None
        if self.args.refuse_recipient:
            self.reply(conn, session, "550 5.1.1 mailbox unavailable")
            return None
        session["rcpt"].append(rest.partition("<")[2].partition(">")[0])
        self.reply(conn, session, "250 2.1.5 recipient OK")
        return None

    def on_data(self, conn, session, rest):
        if not session["rcpt"]:
            self.reply(conn, session, "503 5.5.1 need RCPT first")
            return None
        self.reply(conn, session, "354 end data with <CR><LF>.<CR><LF>")
        # The data is read in blocks and searched for its end only where new bytes arrived, so a
        # large mail costs one pass.
        data = bytearray(b"\r\n" + session["buffer"])
        scanned = 0
        while True:
            end = data.find(b"\r\n.\r\n", scanned)
            if end >= 0:
                break
            scanned = max(0, len(data) - 4)
            if self.args.drop_in_data and len(data) > 2:
                self.recorder.write("dropped", conn=conn.number)
                simserver.reset_close(conn.sock)
                conn.closed = True
                return False
            try:
                chunk = session["sock"].recv(65536)
            except (OSError, ssl.SSLError):
                return False
            if not chunk:
                return False
            data += chunk
        session["buffer"] = bytes(data[end + 5:])
        body = bytes(data[2:end + 2]).replace(b"\r\n..", b"\r\n.")
        if body.startswith(b".."):
            body = body[1:]
        size = len(body)
        if self.args.size_limit and size > self.args.size_limit:
            self.reply(conn, session, "552 5.3.4 message size exceeds fixed limit")
            return None
        with self.count_lock:
            self.count += 1
            number = self.count
        path = os.path.join(self.mail_dir, "mail-%d.eml" % number)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(fd, "wb") as handle:
            handle.write(body)
        self.recorder.write("mail", conn=conn.number, path=path, sender=session["from"],
                            recipients=session["rcpt"], size=size)
        session["from"] = None
        session["rcpt"] = []
        self.reply(conn, session, "250 2.0.0 queued as %d" % number)
        return None

    def on_rset(self, conn, session, rest):
        session["from"] = None
        session["rcpt"] = []
        self.reply(conn, session, "250 2.0.0 OK")

    def on_noop(self, conn, session, rest):
        self.reply(conn, session, "250 2.0.0 OK")

    def on_quit(self, conn, session, rest):
        self.reply(conn, session, "221 2.0.0 bye")
        return False


if __name__ == "__main__":
    SmtpSink.main(__doc__.splitlines()[0])
