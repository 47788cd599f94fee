#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FrameStream.h"
#include "TestBytes.h"
#include "link/FrameSplitter.h"

namespace {

using qvNet::CFrameSplitter;
using qvNetTest::Frame;
using qvNetTest::SSeenFrame;
using EFeed = CFrameSplitter::EFeed;

struct SCollector {
    std::vector<SSeenFrame> frames;
    EFeed Feed(CFrameSplitter& splitter, const std::string& chunk) {
        return splitter.Feed(chunk.data(), chunk.size(),
                             [this](const SNetFrameHeader& h, const char* payload) {
                                 frames.push_back({h.MsgType, h.Flags, {payload, h.DataLen}});
                                 return true;
                             });
    }
};

// Frames of 0, 1 and a few thousand bytes, one whose TotalLen disagrees with DataLen.
struct SStream {
    std::string bytes;
    std::vector<SSeenFrame> frames;
};

SStream MixedStream() {
    SStream s;
    auto add = [&](uint16_t type, uint16_t flags, const std::string& payload) {
        s.bytes += Frame(type, flags, payload);
        s.frames.push_back({type, flags, payload});
    };
    add(7, 0, "[1,\"a\"]");
    add(4, 0, "");
    std::string lying = Frame(9, 2, "xyz");
    lying[3] = 99;  // TotalLen says 99: only DataLen cuts
    s.bytes += lying;
    s.frames.push_back({9, 2, "xyz"});
    add(0xFFFF, 0xFFFF, qvNetTest::Pattern(3000));
    add(1, 1, "z");
    return s;
}

TEST(FrameSplitterTest, EveryCutOfTheStreamGivesTheSameFramesInOrder) {
    const SStream stream = MixedStream();
    for (size_t cut = 0; cut <= stream.bytes.size(); ++cut) {
        CFrameSplitter splitter;
        SCollector seen;
        ASSERT_EQ(seen.Feed(splitter, stream.bytes.substr(0, cut)), EFeed::kOk);
        ASSERT_EQ(seen.Feed(splitter, stream.bytes.substr(cut)), EFeed::kOk);
        ASSERT_EQ(seen.frames, stream.frames) << "cut at " << cut;
        ASSERT_EQ(splitter.Held(), 0u);
    }
}

TEST(FrameSplitterTest, ChunksOfEverySmallSizeAndManyStreamsInOneChunk) {
    const SStream stream = MixedStream();
    for (size_t step = 1; step <= 40; ++step) {
        CFrameSplitter splitter;
        ASSERT_TRUE(splitter.Reset(1024));
        SCollector seen;
        for (size_t pos = 0; pos < stream.bytes.size(); pos += step) {
            ASSERT_EQ(seen.Feed(splitter, stream.bytes.substr(pos, step)), EFeed::kOk);
        }
        ASSERT_EQ(seen.frames, stream.frames) << "step " << step;
    }
    std::string merged;
    std::vector<SSeenFrame> expected;
    for (int k = 0; k < 50; ++k) {
        merged += stream.bytes;
        expected.insert(expected.end(), stream.frames.begin(), stream.frames.end());
    }
    CFrameSplitter splitter;
    SCollector seen;
    ASSERT_EQ(seen.Feed(splitter, merged), EFeed::kOk);
    EXPECT_EQ(seen.frames, expected);
}

TEST(FrameSplitterTest, AnAnnouncedFrameIsMadeRoomForAtOnce) {
    const std::string big = Frame(5, 0, std::string(200000, 'b'));
    CFrameSplitter splitter;
    ASSERT_TRUE(splitter.Reset(1024));
    SCollector seen;
    ASSERT_EQ(seen.Feed(splitter, big.substr(0, 20)), EFeed::kOk);
    const size_t capacity = splitter.Capacity();
    EXPECT_GE(capacity, big.size());
    for (size_t pos = 20; pos < big.size(); pos += 1000) {
        EXPECT_EQ(splitter.Capacity(), capacity) << pos;
        ASSERT_EQ(seen.Feed(splitter, big.substr(pos, 1000)), EFeed::kOk);
    }
    ASSERT_EQ(seen.frames.size(), 1u);
    EXPECT_EQ(seen.frames[0].Payload.size(), 200000u);
}

// A buffer grown past the kept size for a large frame is kept while large frames may follow, so
// that the next one needs no fresh memory; once kFramesBeforeRelease small frames in a row have
// followed, it goes back to its first size, or to what the frame waiting behind them needs, and
// keeps that frame's bytes.
TEST(FrameSplitterTest, AfterALargeFrameAndSmallOnesTheBufferIsGivenBackKeepingWhatWaits) {
    const std::string large = Frame(5, 0, qvNetTest::Pattern(3 * qvNet::kKeptBufferBytes));
    const std::string medium = Frame(6, 0, qvNetTest::Pattern(qvNet::kKeptBufferBytes / 2));
    const std::string larger = Frame(7, 0, qvNetTest::Pattern(2 * qvNet::kKeptBufferBytes));
    const std::string small = Frame(8, 0, "[1,2]");
    std::string smalls;
    for (int k = 0; k < qvNet::kFramesBeforeRelease; ++k) {
        smalls += small;
    }
    struct {
        const char* what;
        std::string next;  // what follows the small frames
        size_t cut;        // how much of it comes with the last small frame
        size_t leastAfter;
        size_t mostAfter;  // room for a waiting frame may hold one more read
    } const cases[] = {
        {"nothing", "", 0, 1024, 1024},
        {"a small frame's header, cut", small, 7, 1024, 1024},
        {"a small frame, whole", small, small.size(), 1024, 1024},
        {"a medium frame begun", medium, 40, medium.size(), medium.size() + 64 * 1024},
        {"a larger frame begun", larger, 40, larger.size(), larger.size() + 64 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFrameSplitter splitter;
        ASSERT_TRUE(splitter.Reset(1024));
        SCollector seen;
        for (size_t pos = 0; pos < large.size(); pos += 32 * 1024) {
            ASSERT_EQ(seen.Feed(splitter, large.substr(pos, 32 * 1024)), EFeed::kOk);
        }
        ASSERT_EQ(seen.frames.size(), 1u);
        EXPECT_GE(splitter.Capacity(), large.size());  // kept for the next large frame
        // All but the last small frame: still kept.
        ASSERT_EQ(seen.Feed(splitter, smalls.substr(small.size())), EFeed::kOk);
        EXPECT_GE(splitter.Capacity(), large.size());
        ASSERT_EQ(seen.Feed(splitter, small + c.next.substr(0, c.cut)), EFeed::kOk);
        EXPECT_GE(splitter.Capacity(), c.leastAfter);
        EXPECT_LE(splitter.Capacity(), c.mostAfter);
        ASSERT_EQ(seen.Feed(splitter, c.next.substr(c.cut)), EFeed::kOk);
        const size_t frames = 1 + qvNet::kFramesBeforeRelease + (c.next.empty() ? 0 : 1);
        ASSERT_EQ(seen.frames.size(), frames);
        EXPECT_TRUE(seen.frames[0].Payload == large.substr(12));
        if (!c.next.empty()) {
            EXPECT_TRUE(seen.frames.back().Payload == c.next.substr(12));
        }
    }
}

TEST(FrameSplitterTest, AFrameOverTheCapFailsAsSoonAsItsHeaderIsWhole) {
    CFrameSplitter splitter(100);
    SCollector seen;
    const std::string atCap = Frame(1, 0, std::string(100, 'c'));
    ASSERT_EQ(seen.Feed(splitter, atCap), EFeed::kOk);
    ASSERT_EQ(seen.frames.size(), 1u);

    const std::string overCap = Frame(2, 0, std::string(101, 'c'));
    EXPECT_EQ(seen.Feed(splitter, overCap.substr(0, 11)), EFeed::kOk);
    EXPECT_EQ(seen.Feed(splitter, overCap.substr(11, 1)), EFeed::kTooLarge);
    EXPECT_EQ(splitter.Held(), 0u);
    EXPECT_EQ(seen.frames.size(), 1u);
    // A header announcing nearly 4 GiB is refused before any memory is reserved for it.
    std::string huge(12, '\0');
    qvNet::WriteFrameHeader(huge.data(), 0xFFFFFFF0u, 3, 0);
    CFrameSplitter full;
    EXPECT_EQ(seen.Feed(full, huge), EFeed::kTooLarge);
    EXPECT_LT(full.Capacity(), 1024u * 1024);
}

TEST(FrameSplitterTest, BytesFedFromInsideAVisitorAreDeliveredAfterItInOrder) {
    CFrameSplitter splitter;
    const std::string first = Frame(1, 0, "one") + Frame(2, 0, "two");
    const std::string nested = Frame(3, 0, "three") + Frame(4, 0, "fo");
    std::vector<std::string> seen;
    bool fed = false;
    std::function<bool(const SNetFrameHeader&, const char*)> visit = [&](const SNetFrameHeader& h,
                                                                         const char* payload) {
        seen.emplace_back(payload, h.DataLen);
        if (!fed) {
            fed = true;
            // A nested event loop receiving more bytes of the same link.
            EXPECT_EQ(splitter.Feed(nested.data(), nested.size(), visit), EFeed::kOk);
            EXPECT_EQ(seen.size(), 1u);
        }
        return true;
    };
    ASSERT_EQ(splitter.Feed(first.data(), first.size(), visit), EFeed::kOk);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "fo"}));
}

TEST(FrameSplitterTest, AVisitorThatResetsTheSplitterStopsTheChunk) {
    CFrameSplitter splitter;
    const std::string stream = Frame(1, 0, "a") + Frame(2, 0, "b") + Frame(3, 0, "c");
    int visits = 0;
    auto resetting = [&](const SNetFrameHeader&, const char*) {
        ++visits;
        splitter.Reset(1024);  // the link reconnected from its callback
        return false;
    };
    EXPECT_EQ(splitter.Feed(stream.data(), stream.size(), resetting), EFeed::kStopped);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(splitter.Held(), 0u);
    // The splitter is usable again at once.
    SCollector seen;
    EXPECT_EQ(seen.Feed(splitter, Frame(8, 0, "next")), EFeed::kOk);
    EXPECT_EQ(seen.frames, (std::vector<SSeenFrame>{{8, 0, "next"}}));
}

}  // namespace
