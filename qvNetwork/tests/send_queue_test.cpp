#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FrameStream.h"
#include "link/SendQueue.h"

namespace {

using qvNet::CSendQueue;
using EPush = CSendQueue::EPush;

TEST(SendQueueTest, AFrameLeavesOnlyWhenAllItsBytesAreTaken) {
    CSendQueue queue;
    ASSERT_EQ(queue.Push("abc", 3, 7, 0, nullptr), EPush::kQueued);
    ASSERT_EQ(queue.Push("hb", 2, FRAME_HEARTBEAT, 0, nullptr), EPush::kQueued);
    ASSERT_EQ(queue.Frames(), 2u);
    EXPECT_EQ(queue.Consume(16), 0);  // the first frame and one byte of the heartbeat
    EXPECT_EQ(queue.Frames(), 1u);
    EXPECT_EQ(queue.PendingSize(), 13u);
    EXPECT_EQ(queue.Consume(12), 0);  // all but the heartbeat's last byte
    EXPECT_EQ(queue.Consume(1), 1);   // now it was written whole
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Frames(), 0u);
}

TEST(SendQueueTest, RefusesWhatCannotBeSentProperly) {
    CSendQueue queue(100);
    EXPECT_EQ(queue.Push("x", 1, 1, FRAME_RC4, nullptr), EPush::kNoKey);
    const qvNet::CRc4Key empty("");
    EXPECT_EQ(queue.Push("x", 1, 1, FRAME_RC4, &empty), EPush::kNoKey);
    const std::string fill(88, 'f');
    ASSERT_EQ(queue.Push(fill.data(), fill.size(), 1, 0, nullptr), EPush::kQueued);
    EXPECT_EQ(queue.Push("y", 1, 1, 0, nullptr), EPush::kTooLarge);  // queue full
    EXPECT_EQ(queue.Frames(), 1u);
    CSendQueue roomy;
    EXPECT_EQ(roomy.Push(fill.data(), size_t{qvNet::kMaxFramePayload} + 1, 1, 0, nullptr),
              EPush::kTooLarge);
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Push("y", 1, 1, 0, nullptr), EPush::kQueued);
}

// A socket that takes random amounts while frames keep coming: the bytes that leave are exactly
// the frames in the order they were pushed.
TEST(SendQueueTest, PartialWritesKeepTheByteStreamWhole) {
    std::mt19937 rng(7);
    CSendQueue queue;
    std::string expected;
    std::string written;
    int heartbeatsPushed = 0;
    int heartbeatsWritten = 0;
    for (int round = 0; round < 3000; ++round) {
        if (rng() % 3 != 0) {
            const std::string payload(rng() % 3000, static_cast<char>('a' + round % 26));
            const uint16_t type = rng() % 5 == 0 ? FRAME_HEARTBEAT : 9;
            heartbeatsPushed += type == FRAME_HEARTBEAT;
            ASSERT_EQ(queue.Push(payload.data(), payload.size(), type, 0, nullptr), EPush::kQueued);
            expected += qvNetTest::Frame(type, 0, payload);
        }
        const size_t take = std::min<size_t>(rng() % 5000, queue.PendingSize());
        written.append(queue.Pending(), take);
        heartbeatsWritten += queue.Consume(take);
    }
    written.append(queue.Pending(), queue.PendingSize());
    heartbeatsWritten += queue.Consume(queue.PendingSize());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(heartbeatsWritten, heartbeatsPushed);
}

}  // namespace
