// Once its buffers have grown to the frame sizes in use, receiving and sending allocate nothing
// (counted by the allocation counter linked into this test program): buffers within the kept size
// are never given back after a frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "FrameStream.h"
#include "TestBytes.h"
#include "link/FrameSplitter.h"
#include "link/PayloadDecoder.h"
#include "link/SendQueue.h"

namespace {

TEST(SteadyStateAllocTest, ReceivingAndSendingSimilarFramesAllocatesNothing) {
    qvNet::CFrameSplitter splitter;
    qvNet::CPayloadDecoder decoder;
    qvNet::CSendQueue queue;
    decoder.SetKey(
        std::make_shared<const qvNet::CRc4Key>("0123456789abcdefghijklmnopqrstuvwxyz01"));
    ASSERT_TRUE(splitter.Reset(1024));
    ASSERT_TRUE(decoder.ResetPayloadBuffer(1024));
    ASSERT_TRUE(decoder.ResetInflateBuffer(2048));

    // A chunk of 64-byte and 1 KiB frames under every flag, cut so that frames straddle chunks.
    std::string stream;
    for (int k = 0; k < 16; ++k) {
        const std::string plain = qvNetTest::Pattern(k % 2 ? 1024 : 64);
        const uint16_t flags = k % 4;
        stream +=
            qvNetTest::Frame(7, flags, flags & FRAME_GZIP ? qvNetTest::GzipMember(plain) : plain);
    }
    const std::string payload(1000, 'p');
    size_t delivered = 0;
    auto visit = [&](const SNetFrameHeader& h, const char* payload) {
        // RC4 frames here carry plain bytes: deciphering only has to run, not make sense.
        if (decoder.Decode(h.Flags, payload, h.DataLen) == qvNet::CPayloadDecoder::EResult::kOk) {
            delivered += decoder.Size();
        }
        decoder.ReleaseOversized();  // as the link does once a frame is done
        return true;
    };
    auto round = [&] {
        for (size_t pos = 0; pos < stream.size(); pos += 4000) {
            const size_t n = std::min<size_t>(4000, stream.size() - pos);
            ASSERT_EQ(splitter.Feed(stream.data() + pos, n, visit),
                      qvNet::CFrameSplitter::EFeed::kOk);
        }
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(queue.Push(payload.data(), payload.size(), 9, FRAME_RC4, decoder.Key().get()),
                      qvNet::CSendQueue::EPush::kQueued);
            queue.Consume(queue.PendingSize() / 2);
        }
        queue.Consume(queue.PendingSize());
    };
    for (int warm = 0; warm < 3; ++warm) {
        round();
    }
    const size_t deliveredWarm = delivered;
    const long before = qvNetTest::AllocationCount();
    for (int k = 0; k < 100; ++k) {
        round();
    }
    EXPECT_EQ(qvNetTest::AllocationCount() - before, 0);
    EXPECT_EQ(delivered - deliveredWarm, 100 * (deliveredWarm / 3));
}

}  // namespace
