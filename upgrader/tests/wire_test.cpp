// Requests, replies read across receives, and records decoded at every split.
#include <gtest/gtest.h>

#include <cstring>

#include "upgrader/Wire.h"

namespace {

using upgrader::RecordDecoder;
using upgrader::ReplyReader;

std::string Header(char letter, uint32_t queue, int32_t length) {
    std::string header(9, '\0');
    header[0] = letter;
    std::memcpy(&header[1], &queue, 4);  // little-endian host
    std::memcpy(&header[5], &length, 4);
    return header;
}

std::string Reply(char letter, int32_t size, const std::string& text) {
    std::string reply(5, '\0');
    reply[0] = letter;
    std::memcpy(&reply[1], &size, 4);
    return reply + text + std::string(1, '\0');
}

TEST(UpgraderWire, ARequestIsFortySevenBytesWithItsFieldsInPlace) {
    const upgrader::Request request =
        upgrader::BuildRequest('N', 32, 400, "1.0.0.0", std::string(20, 'u') + "cut");
    const std::string bytes(request.begin(), request.end());
    EXPECT_EQ(bytes.size(), 47u);
    EXPECT_EQ(bytes.substr(0, 7), std::string("N\x20\x00\x90\x01\x00\x00", 7));
    EXPECT_EQ(bytes.substr(7, 20), std::string("1.0.0.0") + std::string(13, '\0'));
    EXPECT_EQ(bytes.substr(27), std::string(20, 'u'));
}

TEST(UpgraderWire, AReplyIsReadToItsNulAcrossReceivesWithinItsLimit) {
    // The size's zero bytes are no NUL; bytes after the NUL stay for the records.
    const std::string reply = Reply('V', 256, "qvSetup|http://a/b");
    const std::string stream = reply + "next";
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        ReplyReader reader;
        size_t used = 0;
        ReplyReader::Status status = reader.Feed(stream.data(), cut, &used);
        size_t taken = used;
        if (status != ReplyReader::Status::kDone) {
            EXPECT_EQ(status, ReplyReader::Status::kNeedMore) << cut;
            status = reader.Feed(stream.data() + cut, stream.size() - cut, &used);
            taken += used;
        }
        ASSERT_EQ(status, ReplyReader::Status::kDone) << cut;
        EXPECT_EQ(taken, reply.size()) << cut;
        EXPECT_EQ(reader.Reply().Type, 'V');
        EXPECT_EQ(reader.Reply().Size, 256);
        EXPECT_EQ(reader.Reply().Text, "qvSetup|http://a/b");
    }
    // 1029 bytes with the NUL last is a reply; without a NUL in them there is none.
    const std::string longest = Reply('L', 1, std::string(1023, 'x'));
    ASSERT_EQ(longest.size(), 1029u);
    ReplyReader fits;
    size_t used = 0;
    EXPECT_EQ(fits.Feed(longest.data(), longest.size(), &used), ReplyReader::Status::kDone);
    const std::string endless = Reply('L', 1, std::string(1024, 'x'));
    ReplyReader over;
    EXPECT_EQ(over.Feed(endless.data(), 600, &used), ReplyReader::Status::kNeedMore);
    EXPECT_EQ(over.Room(), 429u);
    EXPECT_EQ(over.Feed(endless.data() + 600, endless.size() - 600, &used),
              ReplyReader::Status::kTooLong);
    EXPECT_EQ(used, 429u);
}

struct Decoded {
    RecordDecoder::Status status;
    std::string written;
    uint32_t queue;
    bool complete;
};

Decoded Decode(const std::string& stream, char letter, int64_t wanted, size_t cut) {
    std::string written;
    RecordDecoder decoder(letter, wanted, [&](const char* data, size_t size) {
        written.append(data, size);
        return true;
    });
    RecordDecoder::Status status = decoder.Feed(stream.data(), cut);
    if (status == RecordDecoder::Status::kOk) {
        status = decoder.Feed(stream.data() + cut, stream.size() - cut);
    }
    return {status, written, decoder.Queue(), decoder.Complete()};
}

TEST(UpgraderWire, RecordsGiveTheSameFileAtEverySplit) {
    // A lone queue record, a record of another letter, an empty one, then the data in two parts.
    const std::string stream = Header('N', 3, 0) + Header('U', 2, 4) + "skip" + Header('N', 0, 0) +
                               Header('N', 0, 6) + "abcdef" + Header('N', 0, 3) + "ghi" +
                               Header('N', 0, 2) + "zz";  // after the wanted bytes: not read
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        const Decoded decoded = Decode(stream, 'N', 9, cut);
        EXPECT_EQ(decoded.status, RecordDecoder::Status::kOk) << cut;
        EXPECT_EQ(decoded.written, "abcdefghi") << cut;
        EXPECT_TRUE(decoded.complete) << cut;
        EXPECT_EQ(decoded.queue, 0u) << cut;
    }
    // In place: each receive's payload moved to its front comes out the same.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        RecordDecoder decoder('N', 9);
        std::string written;
        for (const auto& [from, to] : {std::pair<size_t, size_t>{0, cut}, {cut, stream.size()}}) {
            std::string receive = stream.substr(from, to - from);
            size_t payload = 0;
            ASSERT_EQ(decoder.FeedInPlace(receive.data(), receive.size(), &payload),
                      RecordDecoder::Status::kOk);
            written += receive.substr(0, payload);
        }
        EXPECT_EQ(written, "abcdefghi") << cut;
    }
    // The queue position of a lone 9-byte header is read at once.
    const std::string lone = Header('N', 3, 0);
    EXPECT_EQ(Decode(lone, 'N', 9, lone.size()).queue, 3u);
}

TEST(UpgraderWire, ANegativeLengthOrDataPastTheSizeFailsAndAHugeLengthIsStreamed) {
    EXPECT_EQ(Decode(Header('N', 0, -1), 'N', 9, 0).status, RecordDecoder::Status::kNegativeLength);
    EXPECT_EQ(Decode(Header('U', 0, -1), 'N', 9, 0).status, RecordDecoder::Status::kNegativeLength);
    EXPECT_EQ(Decode(Header('N', 0, 10) + "0123456789", 'N', 9, 0).status,
              RecordDecoder::Status::kPastSize);
    // A record of another letter announcing 2 GiB is stepped over as it comes, never held.
    const Decoded huge = Decode(Header('U', 0, 0x7FFFFFFF) + std::string(5000, 'x'), 'N', 9, 100);
    EXPECT_EQ(huge.status, RecordDecoder::Status::kOk);
    EXPECT_EQ(huge.written, "");
    EXPECT_FALSE(huge.complete);
    RecordDecoder refusing('N', 9, [](const char*, size_t) { return false; });
    const std::string data = Header('N', 0, 1) + "a";
    EXPECT_EQ(refusing.Feed(data.data(), data.size()), RecordDecoder::Status::kWriteFailed);
}

}  // namespace
