#!/usr/bin/env python3
"""Starts every simulated broker server on loopback with one command.

    python3 tests/sim/broker.py [--dir DIR] [--json FILE] [--rc4-key-file FILE] ...

Each server listens on 127.0.0.1 at ports the kernel chooses. The broker prints one line per
server, "<name> 127.0.0.1:<port>" (one address per port: the real-time server has a TCP and a UDP
port), then "READY <json file>", and writes that JSON file:
{"servers": {name: {"host", "port", "ports", "script", "pid", "record", "log"}}, "secrets": {name:
path}, "push_file": path}: a line appended to the push file is a push of the trade gateway to every
client signed in there (gateway_notices.py). Secrets are dummy values the broker writes into files
of mode 0600 in its folder, unless files are given (--rc4-key-file, --client-token-file,
--proxy-password-file); they reach the servers as file names, never on a command line. The
authentication server's passed answer names the broker's own trade gateway, query and market
servers, and so does the market log-in's.

With --client-root DIR the broker also writes what a client needs to use these servers into that
program root folder: DIR/config/deploy.json (mode 0600: the RC4 key, the client token, the
public-IP service, the administration hub with its access key, and the problem-report mail account
at the SMTP sink with the sink's certificate authority) and the stored log-in settings in DIR/config/local.db (the servers by kind:
"Trade", the authentication server, and "Market", the market log-in server). A client started with
that root (its folder's config/ or $XDG_DATA_HOME/Norbeam/Game) signs in to the broker's servers.
deploy.json also gets "update_public_key", the key the update server signs its files with for this
run, and the stored log-in settings its address ("Server", "Port"), which the log-in dialog hands to
the upgrader (deploy.json's "update_server" is not what the upgrader uses).
When DIR/log/NetCheck.log does not exist, it is written as a client's network-check board naming
the broker's servers (lines 1-6), so that NetCheck started with that root probes them.

With --demo-user NAME the authentication server knows one account only: NAME with a password made
for this run, kept in the 0600 file demo_password.secret of the broker's folder (listed under
"secrets" as "demo_password") and printed once as "DEMO <name> <password>" before READY; other
log-ins are refused. With --client-root as well, the client's stored settings get the user name
(remembered, live mode), never the password. Without --demo-user any log-in passes.

Ctrl-C, SIGTERM or the end of stdin (Ctrl-D; a test closes the pipe) stops every server; with
--ignore-stdin only a signal does. A folder the broker made itself is removed at the end.
"""

import argparse
import json
import os
import re
import secrets as randomness
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading

from launch import HERE, read_ready, stop_process

HOST = "127.0.0.1"

# The dummy secrets, of the real ones' shapes: name -> value.
SECRETS = {
    "rc4_key": "0123456789abcdefghijklmnopqrstuvwxyz01",
    "client_token": "BrokerDummyClientToken000000000000000000",
    "proxy_password": "broker-proxy-password",
    "login_password": "broker-login-password",  # the tick download's check (any log-in passes)
    "admin_access_key": "BrokerDummyAdminAccessKey000000000000000",  # the admin hub's vendor_key
    "mail_password": "broker-mail-password",  # the problem-report account at the SMTP sink
}

# The SMTP sink's certificate authority, made for the run, written into the broker's folder.
MAIL_CA_FILE = "mail_ca.pem"

# One line per server, started in this order: its name, its script and its arguments, in which
# {secret:NAME} is the path of a secret file, {file:NAME} a file NAME in the broker's folder (the
# sessions the authentication server issues and the gateway accepts) and {addr:NAME} the address
# of a server above.
SERVERS = [
    ("trade_gateway", "trade_gateway.py", "--rc4-key-file {secret:rc4_key} --session-file {file:sessions.jsonl} "
     "--account-server-file {file:account_server} --book-file {file:order_book.json} "
     "--push-file {file:pushes.jsonl}"),
    ("query", "query_server.py", "--rc4-key-file {secret:rc4_key} --session-file {file:sessions.jsonl} "
     "--book-file {file:order_book.json}"),
    ("market", "market_server.py", "--rc4-key-file {secret:rc4_key}"),  # TCP and UDP
    ("market_down", "market_down_server.py", "--password-file {secret:login_password}"),
    ("market_auth", "market_auth.py", "--token-file {secret:client_token} --market-server {addr:market} "
     "--market-down-server {addr:market_down}"),
    ("auth", "auth_server.py", "--rc4-key-file {secret:rc4_key} --token-file {secret:client_token} "
     "--session-file {file:sessions.jsonl} --trade-server {addr:trade_gateway} --query-server {addr:query} "
     "--market-server {addr:market} --market-down-server {addr:market_down}"),
    ("realtime", "realtime_server.py", "--rc4-key-file {secret:rc4_key}"),  # TCP and UDP
    ("public_ip", "public_ip.py", ""),
    ("socks5_proxy", "socks5_proxy.py", "--user trader --password-file {secret:proxy_password}"),
    ("admin_hub", "admin_hub.py", "--access-key-file {secret:admin_access_key}"),
    ("smtp_sink", "smtp_sink.py", "--user mailer --password-file {secret:mail_password} "
     "--ca-out {file:%s}" % MAIL_CA_FILE),
    ("update", "update_server.py", "--public-key-file {file:update_public_key}"),
]


def write_private(path, text):
    """Writes text into a new file readable by the user only (created so, never widened)."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as handle:
        handle.write(text)


# The trade gateway's push file (gateway_notices.py), listed in the JSON file as "push_file".
PUSH_FILE = "pushes.jsonl"

# After a server started, the broker writes its address into these files of its folder: the gateway
# reads the authentication server's address there when it relays an account command.
ADDRESS_FILES = {"auth": "account_server"}


def expand(template, folder, secrets, started):
    """The argument list of a table entry: its words with the placeholders filled in."""
    words = []
    for word in template.split():
        if word.startswith("{file:") and word.endswith("}"):
            word = os.path.join(folder, word[len("{file:"):-1])
        for name, path in secrets.items():
            word = word.replace("{secret:%s}" % name, path)
        for name, server in started.items():
            word = word.replace("{addr:%s}" % name, "%s:%d" % (HOST, server["port"]))
        if "{" in word:
            raise ValueError("unknown placeholder in %r" % word)
        words.append(word)
    return words


def server_args(specs):
    """name -> the extra words of that server, from --server-arg NAME=WORD entries in order."""
    names = {name for name, _, _ in SERVERS}
    extra = {}
    for spec in specs:
        name, sep, word = spec.partition("=")
        if not sep or name not in names:
            raise ValueError("--server-arg %r: expected NAME=WORD with NAME one of %s" % (spec, sorted(names)))
        extra.setdefault(name, []).append(word)
    return extra


def read_secret(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read().strip()


def replace_private(path, text):
    """Replaces path with a new file of mode 0600 holding text."""
    temporary = path + ".tmp"
    if os.path.lexists(temporary):
        os.unlink(temporary)
    write_private(temporary, text)
    os.replace(temporary, path)


# A demo user name the log-in dialog accepts as it is: letters, digits, '(' ')' '-', at most 20.
DEMO_USER = re.compile(r"[A-Za-z0-9()\-]{1,20}")
DEMO_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"


def demo_user(text):
    if not DEMO_USER.fullmatch(text):
        raise argparse.ArgumentTypeError("a demo user name is 1 to 20 letters, digits, '(', ')' or '-'")
    return text


def make_demo_password():
    """A password made for one run: 12 letters and digits (no look-alikes), typed easily."""
    return "".join(randomness.choice(DEMO_ALPHABET) for _ in range(12))


def server_entry(name, server):
    return {"Name": name, "CtcHost": server["host"], "CtcPort": server["port"],
            "CncHost": server["host"], "CncPort": server["port"]}


def write_client_settings(root, servers, secrets, user=None, update_key=None):
    """Writes root/config/deploy.json and the stored log-in settings of root/config/local.db so that
    a client with that program root uses the broker's servers; a demo user's name is remembered
    (never a password)."""
    config = os.path.join(root, "config")
    os.makedirs(config, mode=0o700, exist_ok=True)
    deploy = {"rc4_key": read_secret(secrets["rc4_key"]),
              "client_token": read_secret(secrets["client_token"]),
              "public_ip_server": {"host": servers["public_ip"]["host"], "port": servers["public_ip"]["port"]},
              "admin_access_key": read_secret(secrets["admin_access_key"]),
              "admin_server": {"host": servers["admin_hub"]["host"], "port": servers["admin_hub"]["port"]},
              "mail": {"host": servers["smtp_sink"]["host"], "port": servers["smtp_sink"]["port"],
                       "user": "mailer", "password": read_secret(secrets["mail_password"]),
                       "from": "report@broker.test", "to": "support@broker.test", "tls": "starttls",
                       "ca_file": os.path.join(os.path.dirname(secrets["mail_password"]), MAIL_CA_FILE)}}
    if update_key is not None:
        # The key that signs the update server's files; the upgrader takes the server itself from
        # the stored log-in settings below, never from deploy.json's "update_server".
        deploy["update_public_key"] = update_key
    replace_private(os.path.join(config, "deploy.json"), json.dumps(deploy, indent=2) + "\n")
    database = os.path.join(config, "local.db")
    if not os.path.lexists(database):
        os.close(os.open(database, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600))
    login = {"Line": 1, "Servers": {"Trade": server_entry("broker", servers["auth"]),
                                    "Market": server_entry("broker", servers["market_auth"])}}
    if "update" in servers:
        login.update({"Server": servers["update"]["host"], "Port": servers["update"]["port"]})
    with sqlite3.connect(database) as db:
        db.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
        row = db.execute("SELECT value FROM settings WHERE key = 'client_login'").fetchone()
        stored = {}
        if row is not None:
            try:
                stored = json.loads(row[0])
            except ValueError:
                stored = {}
        if not isinstance(stored, dict):
            stored = {}
        stored.update(login)  # what else the user stored stays
        if user is not None:
            account = stored.get("Account")
            if not isinstance(account, dict):
                account = {}
            account.update({"UserName": user, "LiveUserName": user, "Remember": 1, "Mode": 0})
            stored["Account"] = account
        db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('client_login', ?)",
                   (json.dumps(stored, ensure_ascii=False, sort_keys=True, separators=(",", ":")),))
    db.close()


# The network-check board a client keeps: line 0 its banner, lines 1-6 "name--host:port" of the
# server it connects to, by kind; the broker's servers in its place. UTF-8, lines ending in CR LF.
BOARD_BANNER = "*" * 36 + "网络检测打印" + "*" * 36
BOARD_LINES = [("认证服务器", "auth"), ("交易服务器", "trade_gateway"), ("行情认证服务器", "market_auth"),
               ("实时行情(TCP)", "realtime"), ("查询服务器", "query"), ("行情下载", "market_down")]


def write_check_board(root, servers):
    """Writes root/log/NetCheck.log naming the broker's servers, unless a board exists."""
    folder = os.path.join(root, "log")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    board = os.path.join(folder, "NetCheck.log")
    if os.path.lexists(board):
        return
    lines = [BOARD_BANNER] + ["%s--%s:%d" % (name, servers[server]["host"], servers[server]["port"])
                              for name, server in BOARD_LINES]
    write_private(board, "".join(line + "\r\n" for line in lines))


class Broker:
    def __init__(self, args):
        self.args = args
        self.made_folder = args.dir is None
        self.folder = args.dir or tempfile.mkdtemp(prefix="qvbroker-")  # mode 0700
        os.makedirs(self.folder, mode=0o700, exist_ok=True)
        self.processes = []
        self.logs = []
        self.servers = {}
        self.secrets = {}
        given = {"rc4_key": args.rc4_key_file, "client_token": args.client_token_file,
                 "proxy_password": args.proxy_password_file}
        wanted = dict(SECRETS)
        if args.demo_user:
            wanted["demo_password"] = make_demo_password()
        for name, value in wanted.items():
            if given.get(name):
                self.secrets[name] = os.path.abspath(given[name])
            else:
                self.secrets[name] = os.path.join(self.folder, name + ".secret")
                if os.path.lexists(self.secrets[name]):
                    os.unlink(self.secrets[name])  # of an earlier run in the same folder
                write_private(self.secrets[name], value)

    def start(self):
        # Lines appended to this file reach the clients signed in at the gateway as pushes.
        self.push_file = os.path.join(self.folder, PUSH_FILE)
        if os.path.lexists(self.push_file):
            os.unlink(self.push_file)
        write_private(self.push_file, "")
        self.accounts_file = None
        if self.args.demo_user:
            # The one account of the authentication server: a log-in passes only with its password.
            self.accounts_file = os.path.join(self.folder, "demo_accounts.json")
            if os.path.lexists(self.accounts_file):
                os.unlink(self.accounts_file)
            account = {"user": self.args.demo_user, "password": read_secret(self.secrets["demo_password"]),
                       "investor_id": 880001, "profile": {}}
            write_private(self.accounts_file, json.dumps({"accounts": [account]}) + "\n")
        extra = server_args(self.args.server_arg)
        for name, script, template in SERVERS:
            record = os.path.join(self.folder, name + ".jsonl")
            log_path = os.path.join(self.folder, name + ".log")
            command = [sys.executable, os.path.join(HERE, script), "--host", HOST, "--watch-stdin",
                       "--lifetime", "0", "--record", record] + expand(template, self.folder, self.secrets, self.servers) + extra.get(name, [])
            if name == "auth" and self.accounts_file:
                command += ["--accounts-file", self.accounts_file]
            log = os.fdopen(os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "wb")
            self.logs.append(log)
            # A session of its own: Ctrl-C in the terminal reaches the broker only, which then stops
            # the servers in order. Should the broker die, their stdin ends and so do they.
            proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                                    start_new_session=True)
            self.processes.append((name, proc))
            try:
                ports = read_ready(proc)
            except RuntimeError as exc:
                with open(log_path, encoding="utf-8", errors="replace") as handle:
                    raise RuntimeError("%s: %s\n%s" % (name, exc, handle.read())) from None
            self.servers[name] = {"host": HOST, "port": ports[0], "ports": ports, "script": script,
                                  "pid": proc.pid, "record": record, "log": log_path}
            print(" ".join([name] + ["%s:%d" % (HOST, port) for port in ports]), flush=True)
            if name in ADDRESS_FILES:
                address_file = os.path.join(self.folder, ADDRESS_FILES[name])
                if os.path.lexists(address_file):
                    os.unlink(address_file)
                write_private(address_file, "%s:%d\n" % (HOST, ports[0]))
        json_path = self.args.json or os.path.join(self.folder, "servers.json")
        text = json.dumps({"servers": self.servers, "secrets": self.secrets, "push_file": self.push_file},
                          indent=2)
        temporary = json_path + ".tmp"
        if os.path.lexists(temporary):
            os.unlink(temporary)
        write_private(temporary, text + "\n")
        os.replace(temporary, json_path)
        if self.args.client_root:
            write_client_settings(self.args.client_root, self.servers, self.secrets, self.args.demo_user,
                                  read_secret(os.path.join(self.folder, "update_public_key")))
            write_check_board(self.args.client_root, self.servers)
        if self.args.demo_user:
            print("DEMO %s %s" % (self.args.demo_user, read_secret(self.secrets["demo_password"])), flush=True)
        print("READY %s" % json_path, flush=True)

    def ended(self):
        """The name of a server that ended on its own, or None."""
        for name, proc in self.processes:
            if proc.poll() is not None:
                return name
        return None

    def stop(self):
        for _, proc in reversed(self.processes):
            stop_process(proc)
        for log in self.logs:
            log.close()
        if self.made_folder:
            for entry in os.listdir(self.folder):
                path = os.path.join(self.folder, entry)
                if os.path.isdir(path) and not os.path.islink(path):
                    shutil.rmtree(path, ignore_errors=True)  # a simulator's own work folder
                else:
                    os.unlink(path)
            os.rmdir(self.folder)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", help="folder of the secret, record and log files (default: a new private "
                                      "folder, removed at the end)")
    parser.add_argument("--json", help="where to write the addresses (default: DIR/servers.json)")
    parser.add_argument("--rc4-key-file", metavar="FILE", help="use this RC4 key instead of a dummy one")
    parser.add_argument("--client-token-file", metavar="FILE", help="use this client token instead of a dummy one")
    parser.add_argument("--proxy-password-file", metavar="FILE", help="use this proxy password instead of a dummy one")
    parser.add_argument("--client-root", metavar="DIR", help="write a client's deployment settings and stored "
                                                             "log-in servers into this program root folder")
    parser.add_argument("--demo-user", metavar="NAME", type=demo_user,
                        help="the authentication server's one account: NAME with a password made for this "
                             "run, printed once (and remembered by the client of --client-root)")
    parser.add_argument("--server-arg", action="append", default=[], metavar="NAME=WORD",
                        help="one more argument word for the server NAME (repeatable, in order)")
    parser.add_argument("--ignore-stdin", action="store_true", help="run until a signal, whatever stdin does")
    args = parser.parse_args(argv)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    if not args.ignore_stdin:
        def watch_stdin():
            try:
                while sys.stdin.buffer.read1(4096):
                    pass
            except (OSError, ValueError):
                pass
            stop.set()
        threading.Thread(target=watch_stdin, daemon=True).start()

    broker = Broker(args)
    status = 0
    try:
        broker.start()
        while not stop.wait(0.2):
            gone = broker.ended()
            if gone is not None:
                sys.stderr.write("broker: %s ended on its own; stopping the others\n" % gone)
                status = 1
                break
    except (RuntimeError, ValueError, OSError) as exc:
        sys.stderr.write("broker: %s\n" % exc)
        status = 1
    finally:
        broker.stop()
    return status


if __name__ == "__main__":
    sys.exit(main())
