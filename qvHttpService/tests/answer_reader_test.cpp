// The response reader, fed whole, byte by byte and cut at every point: each response ends the same
// way wherever its bytes are cut.
#include <gtest/gtest.h>

#include <string>

#include "HttpAnswerReader.h"

namespace {

using EFailure = HttpAnswerReader::EFailure;
using EState = HttpAnswerReader::EState;

constexpr size_t kCap = 64;

struct SOutcome {
    EState State;
    EFailure Failure;
    std::string Body;

    bool operator==(const SOutcome&) const = default;
};

// Feeds the response in pieces at the given cuts; ends with the connection's end when closed.
SOutcome Read(const std::string& response, const std::vector<size_t>& cuts, bool closed) {
    HttpAnswerReader reader(kCap);
    size_t at = 0;
    for (size_t cut : cuts) {
        reader.Feed(response.data() + at, cut - at);
        EXPECT_LE(reader.BodyBytes(), kCap);
        at = cut;
    }
    reader.Feed(response.data() + at, response.size() - at);
    if (closed) {
        reader.Finish();
    }
    const EState state = reader.State();
    const EFailure failure = reader.Failure();
    return {state, failure, reader.TakeBody()};
}

const std::string kOk = "HTTP/1.1 200 OK\r\n";

TEST(AnswerReaderTest, EveryFramingAndFaultEndsTheSameWayWhereverItIsCut) {
    struct Case {
        std::string name;
        std::string response;
        bool closed;  // the connection ends behind the bytes
        SOutcome expected;
    };
    const Case cases[] = {
        {"one chunk",
         kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\n[1,2]\r\n0\r\n\r\n",
         false,
         {EState::kComplete, EFailure::kNone, "[1,2]"}},
        {"several chunks and an extension",
         kOk + "Transfer-Encoding: chunked\r\n\r\n2;x=y\r\n[1\r\n3\r\n,2]\r\n0\r\n\r\n",
         false,
         {EState::kComplete, EFailure::kNone, "[1,2]"}},
        {"bytes after the response are ignored",
         kOk + "Content-Length: 3\r\n\r\n[1]HTTP/1.1 500 No\r\n\r\n",
         false,
         {EState::kComplete, EFailure::kNone, "[1]"}},
        {"content length",
         kOk + "Content-Length: 5\r\n\r\n[1,2]",
         false,
         {EState::kComplete, EFailure::kNone, "[1,2]"}},
        {"up to the close",
         kOk + "Connection: close\r\n\r\n[1,2]",
         true,
         {EState::kComplete, EFailure::kNone, "[1,2]"}},
        {"up to the close, still open",
         kOk + "Connection: close\r\n\r\n[1,2]",
         false,
         {EState::kReading, EFailure::kNone, ""}},
        {"empty body",
         kOk + "Content-Length: 0\r\n\r\n",
         false,
         {EState::kComplete, EFailure::kNone, ""}},
        {"error page",
         "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\n<h1>",
         false,
         {EState::kFailed, EFailure::kStatus, ""}},
        {"redirect",
         "HTTP/1.1 302 Found\r\nLocation: x\r\n\r\n",
         true,
         {EState::kFailed, EFailure::kStatus, ""}},
        {"chunked, cut short",
         kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\n[1,2]\r\n",
         true,
         {EState::kFailed, EFailure::kTruncated, ""}},
        {"content length, cut short",
         kOk + "Content-Length: 9\r\n\r\n[1,2]",
         true,
         {EState::kFailed, EFailure::kTruncated, ""}},
        {"nothing at all", "", true, {EState::kFailed, EFailure::kTruncated, ""}},
        {"announced over the cap",
         kOk + "Content-Length: 65\r\n\r\n[",
         false,
         {EState::kFailed, EFailure::kTooLarge, ""}},
        {"chunks over the cap",
         kOk + "Transfer-Encoding: chunked\r\n\r\n40\r\n" + std::string(64, 'a') + "\r\n1\r\nb\r\n",
         false,
         {EState::kFailed, EFailure::kTooLarge, ""}},
        {"exactly the cap",
         kOk + "Content-Length: 64\r\n\r\n" + std::string(64, 'a'),
         false,
         {EState::kComplete, EFailure::kNone, std::string(64, 'a')}},
        {"no HTTP",
         "[0,10000,\"plain\"]\r\n0\r\n",
         true,
         {EState::kFailed, EFailure::kMalformed, ""}},
        {"bad chunk size",
         kOk + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
         false,
         {EState::kFailed, EFailure::kMalformed, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.response, {}, c.closed), c.expected);
        std::vector<size_t> bytes;
        for (size_t i = 1; i < c.response.size(); ++i) {
            bytes.push_back(i);
        }
        EXPECT_EQ(Read(c.response, bytes, c.closed), c.expected);
        for (size_t cut = 1; cut < c.response.size(); ++cut) {
            ASSERT_EQ(Read(c.response, {cut}, c.closed), c.expected) << "cut at " << cut;
        }
    }
}

// A header block longer than the parser takes is too large, not "not HTTP": whole, and in pieces
// of a few kilobytes with the overflow in the middle of one.
TEST(AnswerReaderTest, AHeaderBlockOverTheParsersCapIsTooLarge) {
    const std::string response =
        kOk + "X-Pad: " + std::string(HTTP_MAX_HEADER_SIZE, 'a') + "\r\n\r\n[]";
    const SOutcome tooLarge{EState::kFailed, EFailure::kHeadersTooLarge, ""};
    EXPECT_EQ(Read(response, {}, true), tooLarge);
    std::vector<size_t> cuts;
    for (size_t at = 3000; at < response.size(); at += 3000) {
        cuts.push_back(at);
    }
    EXPECT_EQ(Read(response, cuts, true), tooLarge);
    EXPECT_STREQ(HttpAnswerReader::FailureText(EFailure::kHeadersTooLarge),
                 "header block over the size cap");
    // A long header within the cap reads.
    const std::string fits =
        kOk + "X-Pad: " + std::string(1000, 'a') + "\r\nContent-Length: 2\r\n\r\n[]";
    EXPECT_EQ(Read(fits, {}, false), (SOutcome{EState::kComplete, EFailure::kNone, "[]"}));
}

TEST(AnswerReaderTest, TheBodyIsHandedOutOnce) {
    HttpAnswerReader reader(kCap);
    const std::string response = kOk + "Content-Length: 2\r\n\r\n[]";
    reader.Feed(response.data(), response.size());
    EXPECT_EQ(reader.TakeBody(), "[]");
    EXPECT_EQ(reader.TakeBody(), "");
    EXPECT_EQ(reader.Finish(), EState::kComplete);
}

}  // namespace
