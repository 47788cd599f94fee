"""Self-tests of the frame codec the simulators speak."""

import gzip
import unittest
import zlib

import frames


class HeaderTest(unittest.TestCase):
    def test_layout_of_a_known_frame(self):
        # TotalLen big-endian, DataLen, type and flags little-endian.
        self.assertEqual(frames.pack_header(3, 0x0102, 3), bytes.fromhex("0000000b" "03000000" "0201" "0300"))
        self.assertEqual(frames.unpack_header(bytes.fromhex("0000000b03000000020103000000")), (11, 3, 0x0102, 3))

    def test_reader_cuts_by_data_length_across_any_split(self):
        codec = frames.Codec()
        stream = (frames.pack_header(2, 5, 0, total_len=999) + b"ab"  # TotalLen disagrees: ignored
                  + codec.frame(b"", 6, 0) + codec.frame(b"xyz" * 50, 7, 0))
        for split in range(1, len(stream) + 1):
            reader = frames.FrameReader()
            got = []
            for pos in range(0, len(stream), split):
                got += reader.feed(stream[pos:pos + split])
            self.assertEqual([(f.msg_type, f.wire) for f in got], [(5, b"ab"), (6, b""), (7, b"xyz" * 50)])
            self.assertFalse(got[0].header_ok)
            self.assertEqual(reader.pending, 0)

    def test_reader_refuses_a_frame_over_the_cap(self):
        reader = frames.FrameReader(max_frame=100)
        with self.assertRaises(frames.FrameTooLarge):
            reader.feed(frames.pack_header(101, 1, 0))


class RC4Test(unittest.TestCase):
    VECTORS = [  # published vectors: key, plaintext, keystream prefix, ciphertext
        (b"Key", b"Plaintext", "eb9f7781b734ca72a719", "bbf316e8d940af0ad3"),
        (b"Wiki", b"pedia", "6044db6d41b7", "1021bf0420"),
        (b"Secret", b"Attack at dawn", "04d46b053ca87b59", "45a01f645fc35b383552544b9bf5"),
    ]

    def test_published_vectors(self):
        for key, plain, stream, cipher in self.VECTORS:
            rc4 = frames.RC4(key)
            self.assertEqual(rc4.keystream(len(stream) // 2).hex(), stream)
            self.assertEqual(rc4.apply(plain).hex(), cipher)

    def test_every_payload_starts_a_fresh_keystream(self):
        rc4 = frames.RC4(b"Key")
        self.assertEqual(rc4.apply(b"Plaintext"), rc4.apply(b"Plaintext"))
        self.assertEqual(rc4.apply(rc4.apply(b"x" * 5000)), b"x" * 5000)
        self.assertEqual(frames.RC4(b"Key").keystream(5000)[:10].hex(), "eb9f7781b734ca72a719")


class PayloadTest(unittest.TestCase):
    def test_round_trip_under_each_flag_combination(self):
        codec = frames.Codec("dummy-key", gzip_members=1)
        rc4 = frames.RC4("dummy-key")
        for flags in (0, frames.FRAME_GZIP, frames.FRAME_RC4, frames.FRAME_GZIP | frames.FRAME_RC4):
            for plain in (b"", b"{", frames.pattern_payload(70000)):
                with self.subTest(flags=flags, size=len(plain)):
                    frame = codec.frame(plain, 42, flags)
                    (got,) = frames.FrameReader().feed(frame)
                    self.assertEqual((got.msg_type, got.flags, got.header_ok), (42, flags, True))
                    self.assertEqual(codec.decode(got.wire, flags), plain)
                    # The wire form checked with the standard library alone: gzip outside, RC4 inside.
                    inner = gzip.decompress(got.wire) if flags & frames.FRAME_GZIP else got.wire
                    self.assertEqual(rc4.apply(inner) if flags & frames.FRAME_RC4 else inner, plain)

    def test_gzip_header_fields_and_several_members(self):
        plain = frames.pattern_payload(10000)
        member = frames.gzip_member(plain, header_fields=True)
        self.assertEqual(member[3], 0x1E)
        self.assertEqual(zlib.decompress(member, 31), plain)  # zlib also checks the header CRC
        several = frames.gzip_encode(plain, members=3, header_fields=True)
        self.assertEqual(gzip.decompress(several), plain)
        self.assertEqual(frames.gzip_decode(several), plain)

    def test_gzip_decode_passes_plain_data_and_rejects_damage(self):
        self.assertEqual(frames.gzip_decode(b"[1,2]"), b"[1,2]")
        damaged = bytearray(frames.gzip_member(b"abc" * 100))
        damaged[-8] ^= 0xFF
        with self.assertRaises(frames.GzipError):
            frames.gzip_decode(bytes(damaged))
        with self.assertRaises(frames.GzipError):
            frames.gzip_decode(frames.gzip_member(b"\x00" * 5000), max_output=4096)


if __name__ == "__main__":
    unittest.main()
