#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "TestBytes.h"
#include "link/GzipReader.h"

namespace {

using qvNet::CGzipReader;
using qvNetTest::GzipMember;
using qvNetTest::Pattern;
using qvNetTest::SGzipFields;
using EResult = CGzipReader::EResult;

std::string Decoded(CGzipReader& reader) {
    return std::string(reader.Data(), reader.Size());
}

SGzipFields AllFields() {
    SGzipFields f;
    f.WithExtra = true;
    f.Extra = std::string("AB\x03\x00xyz", 7);
    f.WithName = true;
    f.Name = "payload.json";
    f.WithComment = true;
    f.Comment = "note";
    f.HeaderCrc = true;
    return f;
}

// zlib's own gzip decoding of one member, as the reference.
std::string ZlibGunzip(const std::string& member) {
    z_stream s{};
    inflateInit2(&s, 16 + MAX_WBITS);
    std::string out(1 << 20, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    s.avail_in = static_cast<uInt>(member.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    out.resize(rc == Z_STREAM_END ? s.total_out : 0);
    inflateEnd(&s);
    return out;
}

TEST(GzipReaderTest, MemberWithEveryOptionalHeaderField) {
    const std::string plain = Pattern(70000);
    const std::string member = GzipMember(plain, AllFields());
    ASSERT_EQ(member[3], '\x1e');
    ASSERT_EQ(ZlibGunzip(member), plain);  // zlib agrees the member is sound

    CGzipReader reader;
    ASSERT_EQ(reader.Decode(member.data(), member.size()), EResult::kDecoded);
    EXPECT_EQ(Decoded(reader), plain);
    EXPECT_EQ(reader.Data()[reader.Size()], '\0');
}

TEST(GzipReaderTest, MembersEndToEndAreJoined) {
    const std::string member1 = GzipMember("[1,\"first\",");
    const std::string member2 = GzipMember("");
    const std::string member3 = GzipMember(Pattern(5000), AllFields());
    const std::string all = member1 + member2 + member3;
    CGzipReader reader;
    ASSERT_EQ(reader.Decode(all.data(), all.size()), EResult::kDecoded);
    EXPECT_EQ(Decoded(reader), "[1,\"first\"," + Pattern(5000));

    ASSERT_EQ(reader.Decode(member2.data(), member2.size()), EResult::kDecoded);
    EXPECT_EQ(reader.Size(), 0u);
}

TEST(GzipReaderTest, WithoutTheMagicThePayloadPassesUnchanged) {
    CGzipReader reader;
    for (const std::string payload : {"", "\x1f", "[1,2]", "\x8b\x1f rest"}) {
        EXPECT_EQ(reader.Decode(payload.data(), payload.size()), EResult::kNotGzip) << payload;
    }
}

// What a server may send besides the plain single member: all of it is read.
TEST(GzipReaderTest, LooserMembersAreDecoded) {
    const std::string plain = Pattern(3000);
    const std::string good = GzipMember(plain, AllFields());
    const size_t trailer = good.size() - 8;
    const size_t headerEnd = qvNetTest::GzipHeader(AllFields()).size();
    auto flip = [&](size_t at) {
        std::string bad = good;
        bad[at] ^= '\x01';
        return bad;
    };
    const std::string small = GzipMember("[1,2]");
    struct {
        const char* what;
        std::string bytes;
        std::string output;
        size_t ignored;  // bytes after the last member that are no member
    } const cases[] = {
        {"header CRC right", good, plain, 0},
        {"header CRC wrong", flip(headerEnd - 1), plain, 0},
        {"size field wrong", flip(trailer + 4), plain, 0},
        {"two members, the first with a wrong size field", flip(trailer + 4) + small,
         plain + "[1,2]", 0},
        {"text after the member", good + "xyz", plain, 3},
        {"zero padding after two members", small + small + std::string(5, '\0'), "[1,2][1,2]", 5},
        {"half a magic after the member", small + "\x1f", "[1,2]", 1},
        {"the magic the wrong way round", small + "\x8b\x1f\x08", "[1,2]", 3},
    };
    CGzipReader reader;
    for (const auto& c : cases) {
        ASSERT_EQ(reader.Decode(c.bytes.data(), c.bytes.size()), EResult::kDecoded) << c.what;
        EXPECT_TRUE(Decoded(reader) == c.output) << c.what;
        EXPECT_EQ(reader.Data()[reader.Size()], '\0') << c.what;
        EXPECT_EQ(reader.Ignored(), c.ignored) << c.what;
    }
}

TEST(GzipReaderTest, DamageIsADataErrorWithNothingDelivered) {
    const std::string plain = Pattern(3000);
    const std::string good = GzipMember(plain, AllFields());
    const size_t trailer = good.size() - 8;
    const size_t headerEnd = qvNetTest::GzipHeader(AllFields()).size();
    auto flip = [&](size_t at, char bits = '\x01') {
        std::string bad = good;
        bad[at] ^= bits;
        return bad;
    };
    struct {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"CRC-32", flip(trailer)},
        {"CRC-32, then bytes that are no member", flip(trailer) + "xyz"},
        {"method", flip(2)},
        {"reserved flag bit", flip(3, '\x20')},
        {"deflate body", flip(headerEnd + 3, '\x7f')},
        {"no size field", good.substr(0, good.size() - 4)},
        {"a second member cut short", good + good.substr(0, 15)},
        {"a second member with a wrong method", good + flip(2)},
        {"a second member with a wrong CRC-32", good + flip(trailer)},
        {"magic alone", "\x1f\x8b"},
        {"magic alone after a member", good + "\x1f\x8b"},
    };
    CGzipReader reader;
    for (const auto& c : cases) {
        EXPECT_EQ(reader.Decode(c.bytes.data(), c.bytes.size()), EResult::kDataError) << c.what;
        EXPECT_EQ(reader.Size(), 0u) << c.what;
    }
    // Cut at every byte: never a crash, never a partial result.
    for (size_t n = 2; n < good.size(); ++n) {
        ASSERT_EQ(reader.Decode(good.data(), n), EResult::kDataError) << n;
    }
}

TEST(GzipReaderTest, OutputIsCapped) {
    const size_t cap = 100000;
    const std::string atCap = GzipMember(std::string(cap, 'a'));
    const std::string overCap = GzipMember(std::string(cap + 1, 'a'));
    CGzipReader reader(cap);
    ASSERT_EQ(reader.Decode(atCap.data(), atCap.size()), EResult::kDecoded);
    EXPECT_EQ(reader.Size(), cap);
    EXPECT_EQ(reader.Decode(overCap.data(), overCap.size()), EResult::kTooLarge);
    EXPECT_EQ(reader.Size(), 0u);
    // Two members each under the cap but together over it.
    const std::string twoHalves =
        GzipMember(std::string(cap / 2 + 1, 'b')) + GzipMember(std::string(cap / 2 + 1, 'b'));
    EXPECT_EQ(reader.Decode(twoHalves.data(), twoHalves.size()), EResult::kTooLarge);
    EXPECT_LE(reader.Capacity(), cap + 2);
}

TEST(GzipReaderTest, ALyingSizeFieldReservesLittle) {
    std::string member = GzipMember("short");
    member[member.size() - 1] = '\x7f';  // claims almost 2 GiB
    CGzipReader reader;
    ASSERT_TRUE(reader.ResetOutput(2048));
    ASSERT_EQ(reader.Decode(member.data(), member.size()), EResult::kDecoded);
    EXPECT_EQ(Decoded(reader), "short");
    EXPECT_LT(reader.Capacity(), 64u * 1024);
}

}  // namespace
