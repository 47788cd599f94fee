"""The broker link's frame: 12-byte header, RC4 and gzip payload transforms.

Header layout (all offsets in bytes):
  0  u32 big-endian     payload length + 8 (written by the sender, never used to cut)
  4  u32 little-endian  payload length; the frame ends payload length + 12 bytes after its start
  8  u16 little-endian  message type (3 heartbeat, 4 heartbeat answer, others chosen by the sender)
  10 u16 little-endian  flags: 1 FRAME_GZIP (payload is a gzip member), 2 FRAME_RC4 (enciphered)

A receiver undoes gzip first and RC4 second, so a sender that sets both enciphers first and
compresses the ciphertext.  Every payload is enciphered with a fresh keystream from the same key,
so the keystream is one fixed byte sequence per key; it is generated once and cached here.
"""

import hashlib
import struct
import threading
import zlib

HEADER_SIZE = 12
FRAME_GZIP = 1
FRAME_RC4 = 2
FRAME_HEARTBEAT = 3
FRAME_HEARTBEAT_ACK = 4

# Largest frame the simulators accept; the client is expected to enforce the same cap.
DEFAULT_MAX_FRAME = 64 * 1024 * 1024

GZIP_MAGIC = b"\x1f\x8b"


def pack_header(data_len, msg_type, flags, total_len=None):
    if total_len is None:
        total_len = data_len + 8
    return struct.pack(">I", total_len & 0xFFFFFFFF) + struct.pack("<IHH", data_len, msg_type, flags)


def unpack_header(header):
    """Returns (total_len, data_len, msg_type, flags) of the first 12 bytes."""
    (total_len,) = struct.unpack_from(">I", header, 0)
    data_len, msg_type, flags = struct.unpack_from("<IHH", header, 4)
    return total_len, data_len, msg_type, flags


class RC4:
    """RC4 whose keystream restarts for every payload (the link's rule)."""

    def __init__(self, key):
        if isinstance(key, str):
            key = key.encode("latin-1")
        if not 1 <= len(key) <= 256:
            raise ValueError("an RC4 key has 1 to 256 bytes")
        state = list(range(256))
        j = 0
        for i in range(256):
            j = (j + state[i] + key[i % len(key)]) & 0xFF
            state[i], state[j] = state[j], state[i]
        self._state = state
        self._i = 0
        self._j = 0
        self._stream = bytearray()
        self._lock = threading.Lock()

    def keystream(self, length):
        with self._lock:
            if len(self._stream) < length:
                self._extend(length - len(self._stream))
            return bytes(self._stream[:length])

    def _extend(self, count):
        state, i, j = self._state, self._i, self._j
        out = bytearray(count)
        for k in range(count):
            i = (i + 1) & 0xFF
            si = state[i]
            j = (j + si) & 0xFF
            sj = state[j]
            state[i] = sj
            state[j] = si
            out[k] = state[(si + sj) & 0xFF]
        self._i, self._j = i, j
        self._stream += out

    def apply(self, data):
        """Enciphers or deciphers one whole payload (the same operation)."""
        n = len(data)
        if n == 0:
            return b""
        stream = self.keystream(n)
        return (int.from_bytes(data, "little") ^ int.from_bytes(stream, "little")).to_bytes(n, "little")


# The FCOMMENT field of members written with header_fields; the header CRC follows it.
GZIP_COMMENT = b"simulated broker\x00"


class GzipError(Exception):
    pass


def gzip_member(data, level=6, header_fields=False):
    """One gzip member (RFC 1952).  header_fields adds FEXTRA, FNAME, FCOMMENT and FHCRC."""
    flags = 0
    extra = b""
    if header_fields:
        flags = 0x02 | 0x04 | 0x08 | 0x10
        subfield = b"SM" + struct.pack("<H", 3) + b"sim"
        extra = struct.pack("<H", len(subfield)) + subfield + b"payload.json\x00" + GZIP_COMMENT
    head = GZIP_MAGIC + bytes([8, flags]) + b"\x00\x00\x00\x00" + b"\x00\xff" + extra
    if header_fields:
        head += struct.pack("<H", zlib.crc32(head) & 0xFFFF)
    deflater = zlib.compressobj(level, zlib.DEFLATED, -15)
    body = deflater.compress(data) + deflater.flush()
    trailer = struct.pack("<II", zlib.crc32(data) & 0xFFFFFFFF, len(data) & 0xFFFFFFFF)
    return head + body + trailer


def gzip_encode(data, members=1, header_fields=False):
    """Data as one or more gzip members laid end to end (members > 1 splits the data evenly)."""
    members = max(1, members)
    if members == 1:
        return gzip_member(data, header_fields=header_fields)
    step = -(-len(data) // members) if data else 0
    parts = [data[k * step:(k + 1) * step] for k in range(members)] if step else [b""] * members
    return b"".join(gzip_member(part, header_fields=header_fields) for part in parts)


def gzip_decode(data, max_output=DEFAULT_MAX_FRAME):
    """Decodes a run of gzip members; data without the magic passes through unchanged."""
    if data[:2] != GZIP_MAGIC:
        return bytes(data)
    out = bytearray()
    rest = bytes(data)
    while rest:
        inflater = zlib.decompressobj(16 + 15)
        try:
            out += inflater.decompress(rest, max_output - len(out) + 1)
        except zlib.error as exc:
            raise GzipError(str(exc)) from exc
        if len(out) > max_output:
            raise GzipError("gzip output over %d bytes" % max_output)
        if not inflater.eof:
            raise GzipError("gzip member ends early")
        rest = inflater.unused_data
        if rest and rest[:2] != GZIP_MAGIC:
            raise GzipError("bytes after the last gzip member")
    return bytes(out)


class Codec:
    """Turns plain payloads into wire payloads and back under the frame flags."""

    def __init__(self, rc4_key=None, gzip_members=1, gzip_header_fields=False, max_frame=DEFAULT_MAX_FRAME):
        self.rc4 = RC4(rc4_key) if rc4_key else None
        self.gzip_members = gzip_members
        self.gzip_header_fields = gzip_header_fields
        self.max_frame = max_frame

    def encode(self, plain, flags):
        data = bytes(plain)
        if flags & FRAME_RC4:
            if self.rc4 is None:
                raise ValueError("FRAME_RC4 needs an RC4 key")
            data = self.rc4.apply(data)
        if flags & FRAME_GZIP:
            data = gzip_encode(data, self.gzip_members, self.gzip_header_fields)
        return data

    def decode(self, wire, flags):
        """Plain payload of a received frame; raises GzipError or ValueError when it cannot."""
        data = bytes(wire)
        if flags & FRAME_GZIP:
            data = gzip_decode(data, self.max_frame)
        if flags & FRAME_RC4:
            if self.rc4 is None:
                raise ValueError("FRAME_RC4 set but no RC4 key was given")
            data = self.rc4.apply(data)
        return data

    def frame(self, plain, msg_type, flags):
        wire = self.encode(plain, flags)
        return pack_header(len(wire), msg_type, flags) + wire


class Frame:
    __slots__ = ("total_len", "data_len", "msg_type", "flags", "wire")

    def __init__(self, total_len, data_len, msg_type, flags, wire):
        self.total_len = total_len
        self.data_len = data_len
        self.msg_type = msg_type
        self.flags = flags
        self.wire = wire

    @property
    def header_ok(self):
        return self.total_len == self.data_len + 8


class FrameTooLarge(Exception):
    pass


class FrameReader:
    """Cuts a byte stream into frames by the little-endian length alone."""

    def __init__(self, max_frame=DEFAULT_MAX_FRAME):
        self._buf = bytearray()
        self._max = max_frame

    def feed(self, chunk):
        self._buf += chunk
        frames = []
        pos = 0
        while len(self._buf) - pos >= HEADER_SIZE:
            total_len, data_len, msg_type, flags = unpack_header(self._buf[pos:pos + HEADER_SIZE])
            if data_len > self._max:
                raise FrameTooLarge("frame announces %d payload bytes" % data_len)
            end = pos + HEADER_SIZE + data_len
            if end > len(self._buf):
                break
            frames.append(Frame(total_len, data_len, msg_type, flags, bytes(self._buf[pos + HEADER_SIZE:end])))
            pos = end
        del self._buf[:pos]
        return frames

    @property
    def pending(self):
        return len(self._buf)


def pattern_payload(size):
    """Deterministic test payload: byte k is k mod 251 (a prime, so offsets by 256 show)."""
    block = bytes(range(251))
    return (block * (size // 251 + 1))[:size]


def digest(data):
    return hashlib.sha256(data).hexdigest()
