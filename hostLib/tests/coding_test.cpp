#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hostLib/CodingConv.h"

namespace {

using hostLib::CCodingConv;

TEST(CodingConvTest, GbkAndUtf8RoundTrip) {
    const std::string texts[] = {"",
                                 "plain ASCII 123",
                                 "期货交易系统",
                                 "[Network] [连接建立 交易服务器]",
                                 "混合 text 与 数字 42",
                                 "普通客户端"};
    for (const std::string& utf8 : texts) {
        const std::string gbk = CCodingConv::UTF8ToGBK(utf8);
        EXPECT_EQ(CCodingConv::GBKToUTF8(gbk), utf8) << utf8;
        EXPECT_EQ(CCodingConv::GB2312_2_UTF8(gbk), utf8);
    }
    // ASCII, control characters and NUL included, is the same in every coding here.
    std::string ascii("\0\x01 \t\n~\x7F", 7);
    for (const char* coding : {"GBK", "gb18030", "UTF-8", "CP936"}) {
        std::string out = "stale";
        EXPECT_TRUE(CCodingConv::FromUTF8(coding, ascii, out));
        EXPECT_EQ(out, ascii) << coding;
        out = "stale";
        EXPECT_TRUE(CCodingConv::ToUTF8(coding, ascii, out));
        EXPECT_EQ(out, ascii) << coding;
    }
    // Known bytes: "期货" in GBK.
    EXPECT_EQ(CCodingConv::UTF8ToGBK("期货"), "\xC6\xDA\xBB\xF5");
}

// Only ASCII texts keep their bytes: one byte at or above 0x80 anywhere in a text, whichever
// block of eight it falls in, makes it a text to convert.
TEST(CodingConvTest, OneHighByteAnywhereMakesATextNotAscii) {
    for (size_t length = 1; length <= 19; ++length) {
        const std::string ascii(length, '\x7f');
        EXPECT_TRUE(CCodingConv::KeepsBytes("GBK", ascii)) << length;
        for (size_t at = 0; at < length; ++at) {
            for (const char high : {'\x80', '\xff'}) {
                std::string text = ascii;
                text[at] = high;
                EXPECT_FALSE(CCodingConv::KeepsBytes("GBK", text)) << length << " " << at;
            }
        }
    }
    EXPECT_TRUE(CCodingConv::KeepsBytes("UTF-8", ""));
    EXPECT_FALSE(CCodingConv::KeepsBytes("BIG5", "plain"));
}

// A text that reads the same in UTF-8 is viewed where it lies; any other is converted, and the
// result is always what ToUTF8 gives.
TEST(CodingConvTest, TextsAlreadyUtf8AreViewedInPlaceOthersConverted) {
    const std::string gbk = CCodingConv::UTF8ToGBK("委托已成交");
    struct {
        const char* coding;
        std::string text;
        bool inPlace;
    } const cases[] = {
        {"GBK", "[10000,\"ok\"]", true},
        {"GB18030", std::string("a\0b", 3), true},
        {"UTF-8", "委托已成交", true},
        {"utf8", "", true},
        {"GBK", gbk, false},
        {"UTF-8", gbk, false},               // not valid UTF-8: invalid bytes are replaced
        {"UTF-8", "ok\xED\xA0\x80", false},  // an encoded surrogate is no valid UTF-8
        {"ISO-8859-1", "plain", false},      // a coding not known to keep ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string storage = "stale";
        std::string_view out;
        ASSERT_TRUE(CCodingConv::ToUTF8View(c.coding, c.text, storage, out));
        std::string expected;
        ASSERT_TRUE(CCodingConv::ToUTF8(c.coding, c.text, expected));
        EXPECT_EQ(out, expected);
        EXPECT_EQ(out.data() == c.text.data(), c.inPlace);
    }
    std::string storage;
    std::string_view out;
    EXPECT_FALSE(CCodingConv::ToUTF8View("NO-SUCH-CODING", "x\xC6", storage, out));
}

TEST(CodingConvTest, InvalidBytesAreReplacedNotFatal) {
    struct Case {
        std::string input;
        bool fromGbk;
        std::string expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         true,
         "a\xEF\xBF\xBD"
         "b"},                                 // not a GBK lead byte
        {"ok\xC6", true, "ok\xEF\xBF\xBD"},    // GBK character cut at the end
        {"a\xC3(b", false, "a?(b"},            // broken UTF-8 sequence
        {"\xED\xA0\x80x", false, "???x"},      // a UTF-16 surrogate written as UTF-8
        {"x\xF0\x9F\x98\x80y", false, "x?y"},  // a whole character GBK cannot hold
    };
    for (const Case& c : cases) {
        const std::string out =
            c.fromGbk ? CCodingConv::GBKToUTF8(c.input) : CCodingConv::UTF8ToGBK(c.input);
        EXPECT_EQ(out, c.expected);
    }
}

// Converters are reused: a conversion that stopped on a bad or cut character must not leave
// its state to the next one, on any thread.
TEST(CodingConvTest, ConvertersServeManyConversionsOnManyThreads) {
    auto work = [](int seed, int* faults) {
        for (int i = 0; i < 300; ++i) {
            const std::string utf8 = "期货" + std::to_string(seed * 1000 + i) + "交易";
            const std::string gbk = CCodingConv::UTF8ToGBK(utf8);
            *faults += CCodingConv::GBKToUTF8(gbk) != utf8;
            *faults += CCodingConv::GBKToUTF8(gbk.substr(0, gbk.size() - 1)) !=
                       utf8.substr(0, utf8.size() - 3) + "\xEF\xBF\xBD";  // cut character
            *faults += CCodingConv::UTF8ToGBK("a\xC3") != "a?";
            std::string same;
            *faults += !CCodingConv::ToUTF8("GB18030", gbk, same) || same != utf8;
        }
    };
    // A coding with shift states: each conversion starts from the initial state.
    std::string first;
    std::string second;
    ASSERT_TRUE(CCodingConv::FromUTF8("ISO-2022-JP", "日本", first));
    ASSERT_TRUE(CCodingConv::FromUTF8("ISO-2022-JP", "日本", second));
    EXPECT_EQ(second, first);

    int faults[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(work, t, &faults[t]);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(faults[t], 0) << "thread " << t;
    }
}

TEST(CodingConvTest, FixedBufferNeverCutsACharacter) {
    const std::string gbk = CCodingConv::UTF8ToGBK("期货期货");  // 12 bytes in UTF-8
    char buf[8];
    EXPECT_EQ(CCodingConv::GB2312_2_UTF8(gbk.c_str(), buf, sizeof(buf)), 6u);
    EXPECT_STREQ(buf, "期货");
    char one[1];
    EXPECT_EQ(CCodingConv::GB2312_2_UTF8(gbk.c_str(), one, 1), 0u);
    EXPECT_EQ(one[0], '\0');
}

TEST(CodingConvTest, UnknownCodingIsAFailure) {
    std::string out = "kept";
    EXPECT_FALSE(CCodingConv::FromUTF8("NO-SUCH-CODING", "x", out));
    EXPECT_EQ(out, "kept");
}

TEST(CodingConvTest, UrlCodingRoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string encoded = CCodingConv::UrlEncode(all);
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        const bool unreserved = std::isalnum(static_cast<unsigned char>(c)) || c == '-' ||
                                c == '.' || c == '_' || c == '~' || c == '%';
        ASSERT_TRUE(unreserved) << "byte " << static_cast<int>(static_cast<unsigned char>(c))
                                << " left as is";
    }
    EXPECT_EQ(encoded.size(), 66u + 190u * 3u);  // 66 unreserved bytes, 190 escaped
    EXPECT_EQ(CCodingConv::UrlDecode(encoded), all);
    EXPECT_EQ(CCodingConv::UrlEncode(" /中"), "%20%2F%E4%B8%AD");
}

TEST(CodingConvTest, UrlDecodeKeepsWhatIsNoEscape) {
    EXPECT_EQ(CCodingConv::UrlDecode("a%2fb%2Fc"), "a/b/c");
    EXPECT_EQ(CCodingConv::UrlDecode("100%"), "100%");
    EXPECT_EQ(CCodingConv::UrlDecode("%G1%4"), "%G1%4");
    EXPECT_EQ(CCodingConv::UrlDecode("a+b"), "a+b");
}

}  // namespace
