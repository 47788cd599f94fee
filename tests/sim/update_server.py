#!/usr/bin/env python3
"""Simulated update server: the upgrader's one connection, with its files signed for this run.

Requests are 47 bytes: type letter, field-2 number (u16), resume offset (u32), version text (20
bytes), user (20 bytes), texts GBK and NUL-padded, integers little-endian. "L" asks for the trading
script, "V" for the program: the answer is the letter, a size (i32) and a text up to its NUL
(size 0 when the request's version is the offered one). "U" (script) and "N" (installer) ask for
the file from the resume offset on: the answer is a stream of records, each a letter, a queue
position (u32), a length (i32) and that many bytes of the file. "O" says the file is complete and
is not answered.

The files are signed with an Ed25519 key made for the run by the openssl command (started with an
argument vector, never a shell); hashlib computes the SHA-512 of the content. The signed statement
is "qvFutures update\\nkind: <script|installer>\\nversion: <v>\\nlength: <n>\\nsha512: <hex>\\n".
The script ends with a last line "-- signature: <version> <base64 signature>\\n"; the installer ends
with a 104-byte trailer: "QVSIGN01", the version NUL-padded to 32 bytes, the 64-byte signature.
--public-key-file receives the base64 of the raw 32-byte public key (deploy.json's
"update_public_key"); --export-dir receives the signed files as served (script.lua, installer.exe).

Prints "READY <port>".
"""

import base64
import hashlib
import os
import struct
import subprocess
import tempfile
import threading
import time

import simserver

REQUEST_SIZE = 47
TRAILER_MAGIC = b"QVSIGN01"
HUGE_SIZE = 0x7FFFFFFF


def statement(kind, version, content):
    digest = hashlib.sha512(content).hexdigest()
    return ("qvFutures update\nkind: %s\nversion: %s\nlength: %d\nsha512: %s\n"
            % (kind, version, len(content), digest)).encode("utf-8")


class Signer:
    """An Ed25519 key of this run, kept in a private folder; signing goes through openssl."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="qvupdate-")  # mode 0700
        self.key = os.path.join(self.folder, "key.pem")
        self._run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", self.key])
        der = os.path.join(self.folder, "public.der")
        self._run(["openssl", "pkey", "-in", self.key, "-pubout", "-outform", "DER", "-out", der])
        with open(der, "rb") as handle:
            self.public_key = handle.read()[-32:]

    @staticmethod
    def _run(words):
        subprocess.run(words, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)

    def sign(self, message):
        source = os.path.join(self.folder, "statement")
        target = os.path.join(self.folder, "signature")
        with open(source, "wb") as handle:
            handle.write(message)
        self._run(["openssl", "pkeyutl", "-sign", "-inkey", self.key, "-rawin", "-in", source,
                   "-out", target])
        with open(target, "rb") as handle:
            signature = handle.read()
        if len(signature) != 64:
            raise ValueError("openssl gave a signature of %d bytes" % len(signature))
        return signature

    def close(self):
        for name in os.listdir(self.folder):
            os.unlink(os.path.join(self.folder, name))
        os.rmdir(self.folder)


def default_script(version, size):
    text = ("-- trading script of the simulated update server\nversion = \"%s\"\n"
            "function OnTick() end\n" % version)
    filler = 0
    while len(text) < size:
        text += "-- line %d of the script's body\n" % filler
        filler += 1
    return text.encode("utf-8")


def default_installer(size):
    return bytes((k * 7 + 3) % 251 for k in range(size))


def signed_script(signer, content, version, bad):
    signature = signer.sign(statement("script", version, content))
    if bad:
        signature = bytes([signature[0] ^ 1]) + signature[1:]
    line = "-- signature: %s %s\n" % (version, base64.b64encode(signature).decode("ascii"))
    return content + line.encode("ascii")


def signed_installer(signer, content, version, bad):
    signature = signer.sign(statement("installer", version, content))
    if bad:
        signature = bytes([signature[0] ^ 1]) + signature[1:]
    return content + TRAILER_MAGIC + version.encode("ascii").ljust(32, b"\0") + signature


def text_field(raw):
    return raw.split(b"\0", 1)[0].decode("gbk", errors="replace")


def write_private(path, data):
    if os.path.lexists(path):
        os.unlink(path)
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "wb") as handle:
        handle.write(data)


class UpdateServer(simserver.TcpServer):
    name = "update"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        files = parser.add_argument_group("files")
        files.add_argument("--script-version", default="1.0.0.1", help="the offered script's version")
        files.add_argument("--script-file", metavar="FILE", help="the script's content (default: generated)")
        files.add_argument("--script-bytes", type=int, default=2048, metavar="N",
                           help="length of the generated script's content")
        files.add_argument("--installer-version", default="9.0.0.0", help="the offered program version")
        files.add_argument("--installer-name", default="qvSetup", help="the installer's base name")
        files.add_argument("--installer-bytes", type=int, default=4096, metavar="N",
                           help="length of the generated installer's content")
        files.add_argument("--installer-file", metavar="FILE",
                           help="the installer's content (default: generated)")
        files.add_argument("--links", type=int, default=0, metavar="N",
                           help="offer N download places (http addresses) after the base name")
        files.add_argument("--chunk", type=int, default=4096, metavar="BYTES", help="payload per record")
        files.add_argument("--queue", type=int, default=0, metavar="N",
                           help="before the data, a record of length 0 with queue position N")
        files.add_argument("--hold-file", metavar="FILE",
                           help="after the queue record, wait until FILE exists before the data")
        files.add_argument("--public-key-file", metavar="FILE", help="write the base64 public key here")
        files.add_argument("--export-dir", metavar="DIR", help="write the signed files here")
        faults = parser.add_argument_group("faults")
        faults.add_argument("--split", action="store_true", help="write everything byte by byte")
        faults.add_argument("--silent", action="store_true", help="answer L and V, never send records")
        faults.add_argument("--close-mid-stream", action="store_true",
                            help="close the connection after half of the file")
        faults.add_argument("--negative-length", action="store_true",
                            help="the second record announces a negative length")
        faults.add_argument("--past-size", action="store_true",
                            help="the last record carries 100 bytes more than the announced size")
        faults.add_argument("--bad-signature", action="store_true", help="sign the files wrongly")
        faults.add_argument("--older-version", metavar="VERSION", nargs="?", const="0.0.0.1",
                            help="sign the files with this older version (default 0.0.0.1)")
        faults.add_argument("--huge-length", action="store_true",
                            help="L and V announce %d bytes" % HUGE_SIZE)
        faults.add_argument("--dotdot-name", action="store_true", help="the installer's base name is ../qvSetup")
        faults.add_argument("--ten-links", action="store_true", help="offer ten download places")
        faults.add_argument("--other-schemes", action="store_true",
                            help="offer places of other schemes (file:, javascript:, ftp:) among http ones")

    def __init__(self, args):
        super().__init__(args)
        self.signer = Signer()
        try:
            if args.script_file:
                with open(args.script_file, "rb") as handle:
                    script = handle.read()
            else:
                script = default_script(args.script_version, args.script_bytes)
            if args.installer_file:
                with open(args.installer_file, "rb") as handle:
                    installer = handle.read()
            else:
                installer = default_installer(args.installer_bytes)
            signed_script_version = args.older_version or args.script_version
            signed_installer_version = args.older_version or args.installer_version
            self.files = {
                "U": signed_script(self.signer, script, signed_script_version, args.bad_signature),
                "N": signed_installer(self.signer, installer, signed_installer_version,
                                      args.bad_signature),
            }
        finally:
            self.signer.close()
        if args.public_key_file:
            write_private(args.public_key_file, base64.b64encode(self.signer.public_key) + b"\n")
        if args.export_dir:
            write_private(os.path.join(args.export_dir, "script.lua"), self.files["U"])
            write_private(os.path.join(args.export_dir, "installer.exe"), self.files["N"])

    def version_text(self):
        args = self.args
        name = "../" + args.installer_name if args.dotdot_name else args.installer_name
        links = ["http://downloads.example/%d/%s" % (k, args.installer_name) for k in range(1, args.links + 1)]
        if args.ten_links:
            links = ["http://mirror%d.example/%s" % (k, args.installer_name) for k in range(1, 11)]
        if args.other_schemes:
            links = ["file:///etc/passwd", "http://mirror.example/a", "javascript:alert(1)",
                     "ftp://mirror.example/b", "https://mirror.example/c"]
        return "|".join([name] + links)

    def send(self, conn, data):
        if self.args.split:
            for k in range(len(data)):
                conn.sock.sendall(data[k:k + 1])
        else:
            conn.sock.sendall(data)

    def reply(self, conn, letter, size, text):
        self.recorder.write("reply", conn=conn.number, type=letter, size=size, text=text)
        self.send(conn, letter.encode("ascii") + struct.pack("<i", size) + text.encode("gbk") + b"\0")

    @staticmethod
    def record(letter, queue, payload, length=None):
        return letter.encode("ascii") + struct.pack("<Ii", queue, len(payload) if length is None else length) + payload

    def stream(self, conn, letter, offset):
        args = self.args
        data = self.files[letter]
        if args.silent:
            self.recorder.write("silent", conn=conn.number, type=letter)
            return
        if args.queue:
            self.send(conn, self.record(letter, args.queue, b""))
            if args.hold_file:
                while not os.path.exists(args.hold_file):
                    time.sleep(0.01)
        rest = data[offset:]
        stop = len(rest) // 2 if args.close_mid_stream else len(rest)
        sent = 0
        count = 0
        while sent < stop:
            piece = rest[sent:min(sent + args.chunk, stop)]
            count += 1
            if args.negative_length and count == 2:
                self.send(conn, self.record(letter, 0, b"", -5))
                self.recorder.write("negative_length", conn=conn.number)
                return
            if args.past_size and sent + len(piece) >= len(rest):
                piece += b"\x55" * 100
            self.send(conn, self.record(letter, 0, piece))
            sent += len(piece)
        self.recorder.write("streamed", conn=conn.number, type=letter, offset=offset, bytes=min(sent, stop))
        if args.close_mid_stream:
            self.close(conn)

    def handle_connection(self, conn):
        args = self.args
        buffered = b""
        while not conn.closed:
            chunk = conn.sock.recv(4096)
            if not chunk:
                return
            buffered += chunk
            while len(buffered) >= REQUEST_SIZE and not conn.closed:
                request, buffered = buffered[:REQUEST_SIZE], buffered[REQUEST_SIZE:]
                letter = chr(request[0])
                number, offset = struct.unpack("<HI", request[1:7])
                version = text_field(request[7:27])
                user_raw = request[27:47]
                self.recorder.write("request", conn=conn.number, type=letter, number=number, offset=offset,
                                    version=version, user=text_field(user_raw), user_hex=user_raw.hex())
                if letter == "L":
                    size = 0 if version == args.script_version else len(self.files["U"])
                    self.reply(conn, "L", HUGE_SIZE if args.huge_length and size else size,
                               "LuaScript" if size else "")
                elif letter == "V":
                    size = 0 if version == args.installer_version else len(self.files["N"])
                    self.reply(conn, "V", HUGE_SIZE if args.huge_length and size else size,
                               self.version_text() if size else "")
                elif letter in ("U", "N"):
                    self.stream(conn, letter, offset)
                # "O" is not answered.


if __name__ == "__main__":
    UpdateServer.main(__doc__.splitlines()[0])
