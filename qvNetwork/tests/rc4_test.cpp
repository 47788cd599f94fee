#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestBytes.h"
#include "link/Rc4.h"

namespace {

using qvNet::CRc4Key;
using qvNetTest::Hex;

std::string Apply(const CRc4Key& key, const std::string& in) {
    std::string out(in.size(), '\0');
    key.Apply(in.data(), out.data(), in.size());
    return out;
}

TEST(Rc4Test, PublishedCiphertexts) {
    struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } const cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
    };
    for (const auto& c : cases) {
        CRc4Key key(c.key);
        ASSERT_TRUE(key.IsValid());
        EXPECT_EQ(Hex(Apply(key, c.plain)), c.cipher) << c.key;
    }
}

// RFC 6229, 40-bit key 0x0102030405: keystream blocks far into the stream, which the word-wise
// fast path produces.
TEST(Rc4Test, Rfc6229KeystreamOffsets) {
    const CRc4Key key(std::string("\x01\x02\x03\x04\x05", 5));
    const std::string stream = Apply(key, std::string(4112, '\0'));
    const std::vector<std::pair<size_t, const char*>> blocks = {
        {0, "b2396305f03dc027ccc3524a0a1118a8"},    {16, "6982944f18fc82d589c403a47a0d0919"},
        {240, "28cb1132c96ce286421dcaadb8b69eae"},  {256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
        {1008, "45129048e6a0ed0b56b490338f078da5"}, {1024, "30abbcc7c20b01609f23ee2d5f6bb7df"},
        {4080, "068326a2118416d21f9d04b2cd1ca050"}, {4096, "ff25b58995996707e51fbdf08b34d875"},
    };
    for (const auto& [offset, hex] : blocks) {
        EXPECT_EQ(Hex(stream.substr(offset, 16)), hex) << "offset " << offset;
    }
    // Every length, whole words or not, is a prefix of the same keystream.
    for (size_t n = 0; n <= 40; ++n) {
        EXPECT_EQ(Apply(key, std::string(n, '\0')), stream.substr(0, n)) << n;
    }
}

TEST(Rc4Test, EveryCallStartsAFreshKeystreamAndLeavesTheSourceAlone) {
    const CRc4Key key("0123456789abcdefghijklmnopqrstuvwxyz01");
    const std::string plain(1000, 'x');
    const std::string once = Apply(key, plain);
    EXPECT_EQ(Apply(key, plain), once);
    EXPECT_EQ(plain, std::string(1000, 'x'));
    EXPECT_EQ(Apply(key, once), plain);

    std::string inPlace = plain;
    key.Apply(inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, once);
}

TEST(Rc4Test, KeyLengthOutsideOneTo256IsInvalid) {
    EXPECT_FALSE(CRc4Key("").IsValid());
    EXPECT_FALSE(CRc4Key(std::string(257, 'k')).IsValid());
    EXPECT_TRUE(CRc4Key(std::string(256, 'k')).IsValid());
    EXPECT_TRUE(CRc4Key("k").IsValid());
}

}  // namespace
