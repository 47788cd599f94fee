// The framed link's receive path, fed the bytes its socket would hand over: the memory a large
// answer takes while it is received and what stays held after it, and what the link does with
// gzip members that carry bytes after them. The allocation counter linked into this program
// follows every byte held through operator new.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "FrameStream.h"
#include "TestBytes.h"
#include "link/AsynNet.h"
#include "qvEngine/Log.h"
#include "qvEngine/session/DeliveredPayload.h"

namespace {

const char* const kDummyKey = "0123456789abcdefghijklmnopqrstuvwxyz01";

std::shared_ptr<const qvNet::CRc4Key> DummyKey() {
    return std::make_shared<const qvNet::CRc4Key>(kDummyKey);
}

std::string Rc4(const std::string& in) {
    std::string out(in.size(), '\0');
    DummyKey()->Apply(in.data(), out.data(), in.size());
    return out;
}

// The payload as sent with flags (FRAME_RC4 or FRAME_GZIP alone, or none).
std::string Encoded(uint16_t flags, const std::string& plain) {
    return flags == FRAME_RC4    ? Rc4(plain)
           : flags == FRAME_GZIP ? qvNetTest::GzipMember(plain)
                                 : plain;
}

// A link whose received bytes come from the test, in the socket's largest reads.
class CFedLink : public CAsynNet {
public:
    using CAsynNet::CAsynNet;

    // What a connect does to the receive side.
    void Open() { OpenBuffers(); }

    void Receive(const std::string& bytes, size_t chunk = 32 * 1024) {
        for (size_t pos = 0; pos < bytes.size(); pos += chunk) {
            OnData(bytes.data() + pos, static_cast<int>(std::min(chunk, bytes.size() - pos)));
        }
    }
};

std::string ReadLog() {
    std::ifstream in(qvEngine::CLog::instance()->Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LinkReceiveTest, ALargeAnswerIsDeliveredWhereItWasReceivedAndItsBufferKeptThenGivenBack) {
    constexpr size_t kAnswer = 32u << 20;
    const std::string plain = qvNetTest::Pattern(kAnswer);
    // The most the link may hold at once, as a multiple of the answer: the frame, delivered where
    // it was received (deciphered in place); for gzip, the compressed frame and its output until
    // the compressed bytes are dropped before the callback.
    struct {
        const char* what;
        uint16_t flags;
        std::string wire;
        double peak;
    } const cases[] = {
        {"plain", 0, plain, 1.01},
        {"RC4", FRAME_RC4, Rc4(plain), 1.01},
        {"gzip", FRAME_GZIP, qvNetTest::GzipMember(plain), 1.01},
        {"gzip and RC4", FRAME_GZIP | FRAME_RC4, qvNetTest::GzipMember(Rc4(plain)), 2.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame after the answer shares its last read, as it would on a busy link.
        const std::string stream = qvNetTest::Frame(7, c.flags, c.wire) +
                                   qvNetTest::Frame(7, 0, "[1]") + qvNetTest::Frame(7, 0, "[2]");
        CFedLink link(DummyKey());
        int answers = 0;
        int small = 0;
        link.SetDataCallback([&](QVBuffer buffer) -> unsigned {
            if (static_cast<size_t>(buffer.length) == kAnswer &&
                std::memcmp(buffer.data, plain.data(), kAnswer) == 0 && buffer.data[kAnswer] == 0) {
                ++answers;
            } else if (buffer.length == 3 && buffer.data[0] == '[') {
                ++small;
            }
            return 0;
        });
        link.Open();
        link.Receive(qvNetTest::Frame(7, 0, "[0]"));
        ASSERT_EQ(small, 1);

        const size_t before = qvNetTest::LiveBytes();
        qvNetTest::ResetPeakBytes();
        link.Receive(stream);
        const size_t peak = qvNetTest::PeakBytes() - before;

        EXPECT_EQ(answers, 1);
        EXPECT_EQ(small, 3);
        EXPECT_LE(static_cast<double>(peak), c.peak * kAnswer)
            << "peak " << static_cast<double>(peak) / kAnswer << " times the answer";

        // The next large answer finds the buffers kept: it takes no new memory but for the
        // compressed frame of a gzip answer, which was dropped.
        const size_t kept = qvNetTest::LiveBytes();
        qvNetTest::ResetPeakBytes();
        link.Receive(stream);
        EXPECT_EQ(answers, 2);
        const size_t fresh = (c.flags & FRAME_GZIP) ? c.wire.size() + 128 * 1024 : 0;
        EXPECT_LT(qvNetTest::PeakBytes() - kept, qvNet::kKeptBufferBytes + fresh);

        // Once small frames have followed, each of the link's three receive buffers is back within
        // the kept size, and the small frames that follow take no new memory.
        std::string smalls;
        for (int k = 0; k < qvNet::kFramesBeforeRelease; ++k) {
            smalls += qvNetTest::Frame(7, 0, "[3]");
        }
        link.Receive(smalls);
        EXPECT_EQ(small, 5 + qvNet::kFramesBeforeRelease);
        const size_t after = qvNetTest::LiveBytes() - before;
        EXPECT_LT(after, 3 * qvNet::kKeptBufferBytes) << "still held after the answer: " << after;
        const long allocations = qvNetTest::AllocationCount();
        link.Receive(smalls);
        EXPECT_EQ(qvNetTest::AllocationCount(), allocations);
        EXPECT_EQ(small, 5 + 2 * qvNet::kFramesBeforeRelease);
    }
}

// Large answers among small frames, read in cuts that fall inside headers, at frame ends and one
// byte after them, and several frames to a read: every payload comes out whole and in order.
TEST(LinkReceiveTest, LargeAnswersComeOutByteIdenticalHoweverTheReadsCutThem) {
    constexpr size_t kAnswer = 700 * 1024;  // past the kept size: delivered from its own buffer
    const std::string first = qvNetTest::Pattern(kAnswer);
    const std::string second = qvNetTest::Pattern(kAnswer + 5).substr(5);
    struct SSent {
        uint16_t flags;
        std::string wire;
        std::string plain;
    };
    const std::vector<SSent> sent = {
        {0, "[0]", "[0]"},
        {0, first, first},
        {FRAME_GZIP, qvNetTest::GzipMember(second), second},
        {0, "[1]", "[1]"},
        {FRAME_RC4, Rc4(second), second},
        {FRAME_GZIP | FRAME_RC4, qvNetTest::GzipMember(Rc4(first)), first},
        {0, first, first},
        {0, "[2]", "[2]"},
    };
    std::string stream;
    std::vector<size_t> ends;  // where each frame ends in the stream
    for (const SSent& s : sent) {
        stream += qvNetTest::Frame(3003, s.flags, s.wire);
        ends.push_back(stream.size());
    }
    struct {
        const char* what;
        std::vector<size_t> cuts;  // read boundaries; the stream's end closes the last read
    } cases[] = {
        {"whole stream in one read", {}},
        {"32 KiB reads", {}},
        {"a read of odd size", {}},
        {"inside headers and one byte past frame ends", {}},
    };
    for (size_t at = 32 * 1024; at < stream.size(); at += 32 * 1024) {
        cases[1].cuts.push_back(at);
    }
    for (size_t at = 7919; at < stream.size(); at += 7919) {
        cases[2].cuts.push_back(at);
    }
    for (const size_t end : ends) {
        for (const size_t at : {end - 1, end + 1, end + 5, end + 11}) {
            if (at < stream.size()) {
                cases[3].cuts.push_back(at);
            }
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFedLink link(DummyKey());
        std::vector<std::string> delivered;
        link.SetDataCallback([&](QVBuffer buffer) -> unsigned {
            delivered.emplace_back(buffer.data, static_cast<size_t>(buffer.length));
            EXPECT_EQ(buffer.data[buffer.length], '\0');
            return 0;
        });
        link.Open();
        size_t from = 0;
        for (const size_t cut : c.cuts) {
            link.Receive(stream.substr(from, cut - from), stream.size());
            from = cut;
        }
        link.Receive(stream.substr(from), stream.size());
        ASSERT_EQ(delivered.size(), sent.size());
        for (size_t k = 0; k < sent.size(); ++k) {
            EXPECT_TRUE(delivered[k] == sent[k].plain) << "frame " << k;
        }
    }
}

// A callback that runs a nested loop in which its link receives more (another large answer
// among them) still reads its own answer unchanged; what came meanwhile follows in order.
TEST(LinkReceiveTest, BytesReceivedWhileALargeAnswerIsReadLeaveItUnchanged) {
    constexpr size_t kAnswer = 600 * 1024;
    const std::string first = qvNetTest::Pattern(kAnswer);
    const std::string second = qvNetTest::Pattern(kAnswer + 9).substr(9);
    const std::string meanwhile = qvNetTest::Frame(3003, 0, "[5]") +
                                  qvNetTest::Frame(3003, FRAME_RC4, Rc4(second)) +
                                  qvNetTest::Frame(3003, 0, "[6]");
    for (const uint16_t flags : {uint16_t{0}, uint16_t{FRAME_RC4}, uint16_t{FRAME_GZIP}}) {
        SCOPED_TRACE(flags);
        const std::string wire = Encoded(flags, first);
        CFedLink link(DummyKey());
        std::vector<std::string> delivered;
        bool nested = false;
        link.SetDataCallback([&](QVBuffer buffer) -> unsigned {
            const std::string before(buffer.data, static_cast<size_t>(buffer.length));
            if (!nested) {
                nested = true;
                link.Receive(meanwhile, 1000);  // small reads: the reassembly buffer moves
                EXPECT_TRUE(std::string(buffer.data, static_cast<size_t>(buffer.length)) == before);
            }
            delivered.push_back(before);
            return 0;
        });
        link.Open();
        link.Receive(qvNetTest::Frame(3003, flags, wire) + qvNetTest::Frame(3003, 0, "[4]"));
        ASSERT_EQ(delivered.size(), 5u);
        EXPECT_TRUE(delivered[0] == first);
        EXPECT_EQ(delivered[1], "[4]");
        EXPECT_EQ(delivered[2], "[5]");
        EXPECT_TRUE(delivered[3] == second);
        EXPECT_EQ(delivered[4], "[6]");
    }
}

// A receiver that has made its own form of a large payload gives it up inside its callback: the
// memory goes at once, and the answers after it come as whole as before.
TEST(LinkReceiveTest, ALargePayloadGivenUpByItsReceiverIsFreedAtOnce) {
    constexpr size_t kAnswer = 4u << 20;
    const std::string plain = qvNetTest::Pattern(kAnswer);
    for (const uint16_t flags : {uint16_t{0}, uint16_t{FRAME_RC4}, uint16_t{FRAME_GZIP}}) {
        SCOPED_TRACE(flags);
        const std::string wire = Encoded(flags, plain);
        CFedLink link(DummyKey());
        std::vector<size_t> freed;  // bytes freed by each release
        int whole = 0;
        link.SetDataCallback([&](QVBuffer buffer) -> unsigned {
            whole += static_cast<size_t>(buffer.length) == kAnswer &&
                     std::memcmp(buffer.data, plain.data(), kAnswer) == 0;
            const size_t held = qvNetTest::LiveBytes();
            qvEngine::ReleaseDeliveredPayload(buffer.data);
            freed.push_back(held - qvNetTest::LiveBytes());
            return 0;
        });
        link.Open();
        const std::string stream = qvNetTest::Frame(7, flags, wire) + qvNetTest::Frame(7, 0, "[1]");
        link.Receive(stream + stream);
        EXPECT_EQ(whole, 2);
        ASSERT_EQ(freed.size(), 4u);
        for (const size_t k : {0, 2}) {
            EXPECT_GT(freed[k], kAnswer - 64 * 1024) << k;
        }
        for (const size_t k : {1, 3}) {
            EXPECT_EQ(freed[k], 0u) << "a small payload is not given up";
        }
    }
}

TEST(LinkReceiveTest, BytesAfterTheLastGzipMemberAreIgnoredWithALogLine) {
    const std::string json = "[10000,\"委托已成交\"]";
    struct {
        const char* what;
        std::string wire;
        const char* logged;  // null: nothing logged
    } const cases[] = {
        {"text", qvNetTest::GzipMember(json) + "xyz", "多余字节:3"},
        {"zero padding", qvNetTest::GzipMember(json) + std::string(5, '\0'), "多余字节:5"},
        {"none", qvNetTest::GzipMember(json), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFedLink link;
        std::string delivered;
        link.SetDataCallback([&](QVBuffer buffer) -> unsigned {
            delivered.assign(buffer.data, static_cast<size_t>(buffer.length));
            return 0;
        });
        link.Open();
        const size_t logBefore = ReadLog().size();
        link.Receive(qvNetTest::Frame(3003, FRAME_GZIP, c.wire));
        EXPECT_EQ(delivered, json);
        const std::string logged = ReadLog().substr(logBefore);
        if (c.logged == nullptr) {
            EXPECT_EQ(logged.find("多余字节"), std::string::npos) << logged;
        } else {
            EXPECT_NE(logged.find("消息类型:3003"), std::string::npos) << logged;
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        }
    }
}

}  // namespace
