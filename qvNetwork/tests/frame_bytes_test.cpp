// Known answers: the bytes a link writes for a fixed payload under each flag combination.
#include <gtest/gtest.h>

#include <string>

#include "TestBytes.h"
#include "link/FrameHeader.h"
#include "link/SendQueue.h"
#include "link/SocketErrorText.h"

namespace {

TEST(FrameBytesTest, FixedPayloadUnderEachFlagCombination) {
    // Key "Key" enciphers "Plaintext" to the published bbf316e8d940af0ad3. The link never
    // compresses what it sends: FRAME_GZIP only labels a payload the caller made.
    const qvNet::CRc4Key key("Key");
    const std::string plain = "Plaintext";
    struct {
        uint16_t flags;
        const char* hex;
    } const cases[] = {
        {0,
         "00000011"
         "09000000"
         "0201"
         "0000"
         "506c61696e74657874"},
        {FRAME_GZIP,
         "00000011"
         "09000000"
         "0201"
         "0100"
         "506c61696e74657874"},
        {FRAME_RC4,
         "00000011"
         "09000000"
         "0201"
         "0200"
         "bbf316e8d940af0ad3"},
        {FRAME_GZIP | FRAME_RC4,
         "00000011"
         "09000000"
         "0201"
         "0300"
         "bbf316e8d940af0ad3"},
    };
    for (const auto& c : cases) {
        qvNet::CSendQueue queue;
        ASSERT_EQ(queue.Push(plain.data(), plain.size(), 0x0102, c.flags, &key),
                  qvNet::CSendQueue::EPush::kQueued);
        EXPECT_EQ(qvNetTest::Hex({queue.Pending(), queue.PendingSize()}), c.hex)
            << "flags " << c.flags;
        EXPECT_EQ(plain, "Plaintext");  // the caller's bytes stay as they were
    }
}

TEST(FrameBytesTest, HeaderReadsBackAndTotalLengthIsBigEndian) {
    char bytes[12];
    qvNet::WriteFrameHeader(bytes, 0x01020304, 0xA1B2, 0xC3D4);
    EXPECT_EQ(qvNetTest::Hex({bytes, 12}),
              "0102030c"
              "04030201"
              "b2a1"
              "d4c3");
    const SNetFrameHeader h = qvNet::ReadFrameHeader(bytes);
    EXPECT_EQ(h.TotalLen, 0x0102030Cu);
    EXPECT_EQ(h.DataLen, 0x01020304u);
    EXPECT_EQ(h.MsgType, 0xA1B2);
    EXPECT_EQ(h.Flags, 0xC3D4);
}

TEST(SocketErrorTextTest, KnownCodesHaveTheirTextUnknownOnesTheirNumber) {
    EXPECT_EQ(qvNet::SocketErrorText(10053), "连接退出");
    EXPECT_EQ(qvNet::SocketErrorText(10054), "连接被远程重置");
    EXPECT_EQ(qvNet::SocketErrorText(10040), "缓冲太小，内容被截断");
    const std::string first = qvNet::SocketErrorText(10061);
    const std::string second = qvNet::SocketErrorText(-5);
    EXPECT_EQ(first, "未知错误:10061");  // each text stays its own
    EXPECT_EQ(second, "未知错误:-5");
}

}  // namespace
