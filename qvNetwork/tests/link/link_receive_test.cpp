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

#include "AllocationCounter.h"
#include "FrameStream.h"
#include "TestBytes.h"
#include "link/AsynNet.h"
#include "qvEngine/Log.h"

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

TEST(LinkReceiveTest, ALargeAnswerPeaksNearTwiceItsSizeAndItsBuffersAreKeptThenGivenBack) {
    constexpr size_t kAnswer = 32u << 20;
    const std::string plain = qvNetTest::Pattern(kAnswer);
    // The most the link may hold at once, as a multiple of the answer: the frame as received
    // and the payload as delivered. Compressed content is small beside its output.
    struct {
        const char* what;
        uint16_t flags;
        std::string wire;
        double peak;
    } const cases[] = {
        {"plain", 0, plain, 2.1},
        {"RC4", FRAME_RC4, Rc4(plain), 2.1},
        {"gzip", FRAME_GZIP, qvNetTest::GzipMember(plain), 1.1},
        {"gzip and RC4", FRAME_GZIP | FRAME_RC4, qvNetTest::GzipMember(Rc4(plain)), 2.1},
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
                std::memcmp(buffer.data, plain.data(), kAnswer) == 0) {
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

        // The next large answer finds the buffers kept: it takes no new memory.
        const size_t kept = qvNetTest::LiveBytes();
        qvNetTest::ResetPeakBytes();
        link.Receive(stream);
        EXPECT_EQ(answers, 2);
        EXPECT_LT(qvNetTest::PeakBytes() - kept, qvNet::kKeptBufferBytes);

        // Once small frames have followed, each of the link's three receive buffers is back within
        // the kept size (the compressed frame of the gzip case is smaller than that and may stay).
        std::string smalls;
        for (int k = 0; k < qvNet::kFramesBeforeRelease; ++k) {
            smalls += qvNetTest::Frame(7, 0, "[3]");
        }
        link.Receive(smalls);
        EXPECT_EQ(small, 5 + qvNet::kFramesBeforeRelease);
        const size_t after = qvNetTest::LiveBytes() - before;
        EXPECT_LT(after, 3 * qvNet::kKeptBufferBytes) << "still held after the answer: " << after;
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
