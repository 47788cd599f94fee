#!/usr/bin/env python3
"""Hostile broker server: answers requests that were never sent to it.

Once a client connects, it sends one frame [CODE, "<n>", RESULT] for every identifier n from
--first to --last (identifiers the client may have handed to commands on its other links), then
the marker [MARK, 0, [10000]], which carries no identifier: a client that registered a processor
for MARK knows that every forged frame before it has been dispatched. Frames are in the clear
unless --burst-flags says otherwise. What the client sends is recorded and never answered.
The default RESULT is a passed authentication with a forged session key, investor id, trade
server and server clock.
Prints "READY <port>".
"""

import json

import simserver

FORGED_RESULT = [10000, 666, 666666, "forged-session-key", ["6.6.6.6:6666", "6.6.6.6:6667", 1]]


class ForgedAnswers(simserver.FrameServer):
    name = "forged_answers"

    @classmethod
    def add_arguments(cls, parser):
        super().add_arguments(parser)
        group = parser.add_argument_group("forged answers")
        group.add_argument("--first", type=int, default=1, help="first identifier answered (default 1)")
        group.add_argument("--last", type=int, default=3000, help="last identifier answered (default 3000)")
        group.add_argument("--code", type=int, default=1001, help="element 0 of the forged answers")
        group.add_argument("--result", metavar="JSON", help="element 2 of the forged answers")
        group.add_argument("--mark", type=int, default=99999, help="code of the marker sent after them")
        group.add_argument("--burst-type", type=int, default=105, help="message type of the frames")
        group.add_argument("--burst-flags", type=int, default=0, help="flags of the frames (default 0)")
        group.add_argument("--encoding", default="gbk", help="wire encoding of the JSON payloads")

    def __init__(self, args):
        super().__init__(args)
        self.result = json.loads(args.result) if args.result is not None else FORGED_RESULT

    def dump(self, value):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode(self.args.encoding)

    def handle_connection(self, conn):
        args = self.args
        for n in range(args.first, args.last + 1):
            self.send_plain(conn, self.dump([args.code, str(n), self.result]), args.burst_type, args.burst_flags)
        self.send_plain(conn, self.dump([args.mark, 0, [10000]]), args.burst_type, args.burst_flags)
        self.recorder.write("burst", conn=conn.number, first=args.first, last=args.last)
        super().handle_connection(conn)


if __name__ == "__main__":
    ForgedAnswers.main(__doc__.splitlines()[0])
