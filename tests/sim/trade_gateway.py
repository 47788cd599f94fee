#!/usr/bin/env python3
"""Simulated trade gateway: answers the trade heartbeat and records what it received.

Heartbeat: message type 3 whose payload is the JSON text [3, [investor id, session key]] as the
client's writer produced it (a line feed at its end) followed by one NUL byte; it is answered by
a frame of message type 4 (flags 0) that carries the received payload back (--heartbeat-reply).
Account commands (2048, 2042, 2032, 2052, 2138) are relayed to the authentication server named by
--account-server (account_relay.py).  Other frames are JSON commands: they are recorded, echoed with
--echo, and otherwise answered [code, identifier, [10001, "未知命令"]].
Prints "READY <port>".
"""

import time

import account_relay
import frames
import simserver


class TradeGateway(simserver.JsonFrameServer):
    name = "trade_gateway"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("heartbeat")
        group.add_argument("--investor-id", type=int, help="investor id the heartbeat must carry")
        group.add_argument("--session-key", help="session key the heartbeat must carry")
        group.add_argument("--heartbeat-reply", choices=["echo", "empty", "none"], default="echo",
                           help="payload of the type 4 answer: the heartbeat's own bytes, nothing, "
                                "or no answer at all")
        group.add_argument("--heartbeat-delay", type=float, default=0.0, metavar="MS",
                           help="wait this long before answering a heartbeat (shows in the latency)")
        account_relay.add_arguments(parser)

    def __init__(self, args):
        super().__init__(args)
        self.handlers.update(account_relay.handlers(self))

    def handle_special_frame(self, conn, frame, plain, entry):
        if frame.msg_type != frames.FRAME_HEARTBEAT:
            return False
        entry["heartbeat"] = self.check_heartbeat(plain)
        self.recorder.write("frame", **entry)
        mode = self.args.heartbeat_reply
        if mode != "none":
            if self.args.heartbeat_delay:
                time.sleep(self.args.heartbeat_delay / 1000.0)
            payload = plain if mode == "echo" else b""
            self.reply(conn, payload, frames.FRAME_HEARTBEAT_ACK, frame, flags=0)
        return True

    def check_heartbeat(self, plain):
        errors = []
        result = {"nul_terminated": plain.endswith(b"\x00"), "errors": errors}
        text = plain[:-1] if result["nul_terminated"] else plain
        result["line_feed"] = text.endswith(b"\n")
        if not result["nul_terminated"]:
            errors.append("payload does not end with a NUL byte")
        try:
            value = self.parse(plain)
        except (UnicodeDecodeError, ValueError, RecursionError) as exc:
            errors.append("not JSON: %s" % exc)
            result["ok"] = False
            return result
        shape_ok = (isinstance(value, list) and len(value) == 2 and value[0] == 3 and simserver.is_int(value[0])
                    and isinstance(value[1], list) and len(value[1]) == 2
                    and simserver.is_int(value[1][0]) and isinstance(value[1][1], str))
        if not shape_ok:
            errors.append("heartbeat is not [3, [investor id, session key]]")
        else:
            result["investor_id"], result["session_key"] = value[1]
            if self.args.investor_id is not None and value[1][0] != self.args.investor_id:
                errors.append("investor id %r, expected %r" % (value[1][0], self.args.investor_id))
            if self.args.session_key is not None and value[1][1] != self.args.session_key:
                errors.append("wrong session key")
        result["ok"] = not errors
        return result


if __name__ == "__main__":
    TradeGateway.main(__doc__.splitlines()[0])
