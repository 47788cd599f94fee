#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PublicIpAnswer.h"

namespace {

struct SAnswerCase {
    std::vector<std::string> Pieces;
    std::optional<std::string> Expected;
};

TEST(PublicIpAnswerTest, OnlyAWholeAddressIsTaken) {
    const std::vector<SAnswerCase> cases = {
        {{"127.0.0.1"}, "127.0.0.1"},
        {{"1", "27.0.0.1"}, "127.0.0.1"},  // split answer: the first piece alone is valid too
        {{"203.0.113.7\r\n"}, "203.0.113.7"},
        {{" 2001:db8::1\n"}, "2001:db8::1"},
        {{}, std::nullopt},
        {{"\r\n"}, std::nullopt},
        {{"not an address"}, std::nullopt},
        {{"<html>127.0.0.1</html>"}, std::nullopt},
        {{"127.0.0.1 10.0.0.1"}, std::nullopt},
        {{"256.1.1.1"}, std::nullopt},
        {{"01.2.3.4"}, std::nullopt},
        {{std::string("127.0.0.1\0junk", 14)}, std::nullopt},
        {{"1.2.3"}, std::nullopt},
    };
    for (const SAnswerCase& c : cases) {
        qvNet::CPublicIpAnswer answer;
        std::string whole;
        for (const std::string& piece : c.Pieces) {
            answer.Append(piece.data(), piece.size());
            whole += piece;
        }
        EXPECT_EQ(answer.Address(), c.Expected) << "answer: " << whole;
    }
}

TEST(PublicIpAnswerTest, AnswerBeyondTheCapIsRefusedAndNotKept) {
    qvNet::CPublicIpAnswer answer;
    const std::string padding(qvNet::CPublicIpAnswer::kMaxBytes - 9, ' ');
    answer.Append(padding.data(), padding.size());
    answer.Append("127.0.0.1", 9);  // exactly at the cap: still an address
    EXPECT_EQ(answer.Address(), "127.0.0.1");
    answer.Append("\n", 1);
    EXPECT_TRUE(answer.Overflowed());
    EXPECT_EQ(answer.Address(), std::nullopt);
    EXPECT_EQ(answer.Text().size(), qvNet::CPublicIpAnswer::kMaxBytes);
    answer.Clear();
    answer.Append("10.1.2.3", 8);
    EXPECT_EQ(answer.Address(), "10.1.2.3");
}

}  // namespace
