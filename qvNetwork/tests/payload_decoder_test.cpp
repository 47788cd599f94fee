#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestBytes.h"
#include "link/PayloadDecoder.h"

namespace {

using qvNet::CPayloadDecoder;
using qvNet::CRc4Key;
using DecodeResult = CPayloadDecoder::EResult;

const char* const kDummyKey = "0123456789abcdefghijklmnopqrstuvwxyz01";

std::string Rc4(const std::string& in) {
    CRc4Key key(kDummyKey);
    std::string out(in.size(), '\0');
    key.Apply(in.data(), out.data(), in.size());
    return out;
}

class PayloadDecoderTest : public testing::Test {
protected:
    PayloadDecoderTest() { decoder.SetKey(std::make_shared<const CRc4Key>(kDummyKey)); }

    DecodeResult Decode(uint16_t flags, const std::string& wire) {
        const std::string before = wire;
        const DecodeResult result = decoder.Decode(flags, wire.data(), wire.size());
        EXPECT_EQ(wire, before);  // the source is only read
        return result;
    }
    std::string Output() const { return std::string(decoder.Data(), decoder.Size()); }

    CPayloadDecoder decoder;
};

TEST_F(PayloadDecoderTest, GzipIsUndoneFirstThenRc4) {
    const std::string plain = qvNetTest::Pattern(9000) + "[10000,\"完成\"]";
    struct {
        uint16_t flags;
        std::string wire;
    } const cases[] = {
        {0, plain},
        {FRAME_RC4, Rc4(plain)},
        {FRAME_GZIP, qvNetTest::GzipMember(plain)},
        {FRAME_GZIP | FRAME_RC4, qvNetTest::GzipMember(Rc4(plain))},
        {FRAME_GZIP, plain},  // no gzip magic: taken as it came
        {FRAME_GZIP | FRAME_RC4, Rc4(plain)},
        {0xFFF0, plain},  // other bits mean nothing
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Decode(c.flags, c.wire), DecodeResult::kOk) << c.flags;
        EXPECT_EQ(Output(), plain) << c.flags;
        EXPECT_EQ(decoder.Data()[decoder.Size()], '\0');
    }
    ASSERT_EQ(Decode(0, ""), DecodeResult::kOk);
    EXPECT_EQ(decoder.Size(), 0u);
    EXPECT_EQ(decoder.Data()[0], '\0');
}

TEST_F(PayloadDecoderTest, DamagedGzipAndMissingKeyDeliverNothing) {
    std::string bad = qvNetTest::GzipMember("[1,2,3]");
    bad[bad.size() - 8] ^= 1;
    EXPECT_EQ(Decode(FRAME_GZIP, bad), DecodeResult::kGzipError);
    EXPECT_EQ(decoder.Size(), 0u);

    CPayloadDecoder small(10);
    const std::string big = qvNetTest::GzipMember(std::string(11, 'x'));
    EXPECT_EQ(small.Decode(FRAME_GZIP, big.data(), big.size()), DecodeResult::kGzipTooLarge);

    CPayloadDecoder keyless;
    EXPECT_EQ(keyless.Decode(FRAME_RC4, "abc", 3), DecodeResult::kNoKey);
    keyless.SetKey(std::make_shared<const CRc4Key>(""));
    EXPECT_EQ(keyless.Decode(FRAME_RC4, "abc", 3), DecodeResult::kNoKey);
    EXPECT_EQ(keyless.Decode(0, "abc", 3), DecodeResult::kOk);
}

}  // namespace
