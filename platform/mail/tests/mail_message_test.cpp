// The composed mail: header texts that cannot add header lines, the charset of the body and the
// subject, encoded words split between characters, the attachment's file name, base64 lines.
#include <gtest/gtest.h>

#include <string>

#include "Base64Decode.h"
#include "mailKit/MailMessage.h"

namespace {

// Decodes the base64 text (line ends ignored).
using mailKitTest::FromBase64;

// The decoded text of every encoded word in a header value, in the order they stand.
std::string DecodeWords(const std::string& value, std::string* charset) {
    std::string out;
    for (size_t at = value.find("=?"); at != std::string::npos; at = value.find("=?", at)) {
        const size_t q1 = value.find('?', at + 2);
        const size_t end = value.find("?=", q1 + 3);
        *charset = value.substr(at + 2, q1 - at - 2);
        EXPECT_EQ(value.substr(q1, 3), "?B?");
        EXPECT_LE(end + 2 - at, 75u) << "an encoded word longer than 75 characters";
        out += FromBase64(value.substr(q1 + 3, end - q1 - 3));
        at = end + 2;
    }
    return out;
}

TEST(MailMessageTest, HeaderTextsLoseControlCharacters) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"a\r\nBcc: victim@x", "aBcc: victim@x"},
        {"tab\tand\x7f"
         "del",
         "tabanddel"},
        {"c1\xc2\x85next", "c1next"},    // U+0085, a C1 line end
        {"bad\xff\xfeutf8", "badutf8"},  // invalid bytes are dropped
        {"期货\n客户", "期货客户"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mailKit::CleanHeaderText(c.in), c.out) << c.in;
    }
}

TEST(MailMessageTest, SubjectIsEncodedWordsInGb2312OrUtf8) {
    const struct {
        std::string subject;
        std::string charset;
        std::string decoded;  // in the charset's bytes
    } cases[] = {
        {"[abc][1.0][交易模型-双均线]", "gb2312",
         "[abc][1.0][\xBD\xBB\xD2\xD7\xC4\xA3\xD0\xCD-\xCB\xAB\xBE\xF9\xCF\xDF]"},
        {"[abc][€ 😀]", "utf-8", "[abc][€ 😀]"},  // no gb2312 form: UTF-8, nothing lost
    };
    for (const auto& c : cases) {
        const std::string value = mailKit::EncodeHeaderWords(c.subject);
        std::string charset;
        EXPECT_EQ(DecodeWords(value, &charset), c.decoded) << c.subject;
        EXPECT_EQ(charset, c.charset);
    }
    EXPECT_EQ(mailKit::EncodeHeaderWords("[user][1.2][type]"), "[user][1.2][type]");
}

TEST(MailMessageTest, LongSubjectsSplitBetweenCharacters) {
    std::string subject;
    for (int i = 0; i < 40; ++i) {
        subject += "报告a";  // one- and two-byte characters in gb2312 mixed
    }
    const std::string value = mailKit::EncodeHeaderWords(subject);
    EXPECT_NE(value.find("\r\n "), std::string::npos);  // folded into several words
    std::string charset;
    std::string joined;
    // Each word decodes on its own to whole characters: converting it alone gives no '?'.
    for (size_t at = value.find("=?"), end = 0; at != std::string::npos;
         at = value.find("=?", end + 2)) {
        end = value.find("?=", value.find("?B?", at) + 3);
        const std::string word = DecodeWords(value.substr(at, end + 2 - at), &charset);
        const unsigned char last = static_cast<unsigned char>(word.back());
        // A word ends with 'a' or with the second byte of a two-byte character.
        EXPECT_TRUE(word.back() == 'a' || (last >= 0xA1 && word.size() >= 2)) << at;
        joined += word;
    }
    EXPECT_EQ(charset, "gb2312");
    EXPECT_EQ(joined.size(), 40u * 5u);
}

TEST(MailMessageTest, FileNameParameter) {
    EXPECT_EQ(mailKit::FileNameParameter("abc_0103_1234.zip"), "filename=\"abc_0103_1234.zip\"");
    EXPECT_EQ(mailKit::FileNameParameter("张三_0103_1.zip"),
              "filename*=utf-8''%E5%BC%A0%E4%B8%89_0103_1.zip");
    EXPECT_EQ(mailKit::FileNameParameter("a\"b.zip"), "filename*=utf-8''a%22b.zip");
    EXPECT_EQ(mailKit::FileNameParameter("a\r\nb.zip"), "filename=\"ab.zip\"");
}

TEST(MailMessageTest, ComposedMessage) {
    mailKit::MailMessage message;
    message.FromName = "support\r\nBcc: x@y";
    message.FromAddress = "from@test>\r\nBcc: <x@y";
    message.To = mailKit::SplitRecipients("a@test; b@test ,, ");
    message.Subject = "[u][v][t]";
    message.Body = "第一行\n第二行";
    message.Attachments.push_back({"r.zip", "application/zip", std::string("PK\x03\x04\0\xff", 6)});
    const std::string text =
        mailKit::ComposeMessage(message, "=_B", "Fri, 18 Dec 2026 10:00:00 +0800");

    ASSERT_EQ(message.To, (std::vector<std::string>{"a@test", "b@test"}));
    const size_t headerEnd = text.find("\r\n\r\n");
    const std::string header = text.substr(0, headerEnd + 2);
    EXPECT_EQ(header,
              "Date: Fri, 18 Dec 2026 10:00:00 +0800\r\n"
              "From: \"supportBcc: x@y\" <from@testBcc:x@y>\r\n"
              "To: <a@test>, <b@test>\r\n"
              "Subject: [u][v][t]\r\n"
              "MIME-Version: 1.0\r\n"
              "X-Priority: 3\r\n"
              "Content-Type: multipart/mixed; boundary=\"=_B\"\r\n");
    EXPECT_EQ(text.find("\nBcc"), std::string::npos);
    EXPECT_NE(text.find("Content-Type: text/plain; charset=gb2312\r\n"), std::string::npos);
    const size_t bodyAt = text.find("\r\n\r\n", text.find("charset=gb2312")) + 4;
    const std::string body = FromBase64(text.substr(bodyAt, text.find("--=_B", bodyAt) - bodyAt));
    EXPECT_EQ(body, "\xB5\xDA\xD2\xBB\xD0\xD0\n\xB5\xDA\xB6\xFE\xD0\xD0");
    EXPECT_NE(text.find("Content-Disposition: attachment; filename=\"r.zip\"\r\n"),
              std::string::npos);
    const size_t zipAt = text.find("\r\n\r\n", text.find("filename=")) + 4;
    EXPECT_EQ(FromBase64(text.substr(zipAt, text.find("--=_B--") - zipAt)),
              std::string("PK\x03\x04\0\xff", 6));
    EXPECT_EQ(text.substr(text.size() - 9), "--=_B--\r\n");
}

TEST(MailMessageTest, Base64LinesAreAtMost76) {
    const std::string lines = mailKit::Base64Lines(std::string(1000, 'x'));
    size_t start = 0;
    for (size_t end = lines.find("\r\n"); end != std::string::npos;
         start = end + 2, end = lines.find("\r\n", start)) {
        EXPECT_LE(end - start, 76u);
    }
    EXPECT_EQ(start, lines.size());
    EXPECT_EQ(FromBase64(lines), std::string(1000, 'x'));
}

}  // namespace
