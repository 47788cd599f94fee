// The hub's request text and the reading of its answer body.
#include <gtest/gtest.h>

#include <string>

#include "HubRequest.h"
#include "hostLib/CodingConv.h"

namespace {

using HubAnswer = HubRequest::EAnswer;
using HubRequest::EBuild;

const std::string kTail = " HTTP/1.1\r\nHost: hub.test\r\nConnection: Close\r\n\r\n";

std::string Built(const Json::Value& request) {
    std::string text;
    EXPECT_EQ(HubRequest::Build(request, "hub.test", &text), EBuild::kOk);
    return text;
}

TEST(HubRequestTest, KeysInByteOrderIntegersInDecimalTextsEncoded) {
    Json::Value request;
    request["vendor"] = "TRVK";
    request["requestCode"] = 1002;
    request["username"] = "abc";
    EXPECT_EQ(Built(request),
              "GET /websocial/hub?requestCode=1002&username=abc&vendor=TRVK" + kTail);

    Json::Value values;
    values["b"] = true;
    values["f"] = false;
    values["n"] = -42;
    values["u"] = Json::UInt64(18446744073709551615ULL);
    values["Z"] = "张三";  // upper case sorts first
    EXPECT_EQ(
        Built(values),
        "GET /websocial/hub?Z=%E5%BC%A0%E4%B8%89&b=1&f=0&n=-42&u=18446744073709551615" + kTail);
    EXPECT_EQ(Built(Json::Value(Json::objectValue)), "GET /websocial/hub?" + kTail);
}

TEST(HubRequestTest, NoValueCanAddAKeyOrAHeader) {
    const std::string odd =
        std::string("中 & = + # % ? / space\r\nHost: evil\r\n\r\n") + '\0' + "end";
    Json::Value request;
    request["a"] = odd;
    request["b"] = "x";
    const std::string text = Built(request);
    const std::string query = text.substr(0, text.find(' ', 4));
    // One '&' between the two pairs, one '=' per pair, nothing a parser would split on.
    EXPECT_EQ(query.find_first_of("#?+ \r\n", 20), std::string::npos) << query;
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 1);
    EXPECT_EQ(std::count(query.begin(), query.end(), '='), 2);
    const std::string encoded =
        query.substr(query.find("a=") + 2, query.find('&') - query.find("a=") - 2);
    EXPECT_EQ(hostLib::CCodingConv::UrlDecode(encoded), odd);
    EXPECT_EQ(text.find("Host: evil"), std::string::npos);
}

TEST(HubRequestTest, RefusesWhatCannotBeSent) {
    std::string text = "untouched";
    const Json::Value bad[] = {Json::Value(Json::nullValue), Json::Value(1.5),
                               Json::Value(Json::arrayValue), Json::Value(Json::objectValue)};
    for (const Json::Value& value : bad) {
        Json::Value request;
        request["requestCode"] = 1;
        request["x"] = value;
        EXPECT_EQ(HubRequest::Build(request, "h", &text), EBuild::kBadValue) << value;
    }
    EXPECT_EQ(HubRequest::Build(Json::Value("no object"), "h", &text), EBuild::kBadValue);
    for (const std::string& host :
         std::vector<std::string>{"", "a b", "h\r\nX: 1", std::string("h\0", 2)}) {
        EXPECT_EQ(HubRequest::Build(Json::Value(Json::objectValue), host, &text), EBuild::kBadHost);
    }
    EXPECT_EQ(text, "untouched");

    // The limit counts the whole text: the longest value that fits, and one byte more.
    const size_t fixed = std::string("GET /websocial/hub?v=").size() +
                         std::string(" HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n").size();
    Json::Value request;
    request["v"] = std::string(HubRequest::kMaxRequestBytes - fixed, 'x');
    EXPECT_EQ(HubRequest::Build(request, "h", &text), EBuild::kOk);
    EXPECT_EQ(text.size(), HubRequest::kMaxRequestBytes);
    request["v"] = std::string(HubRequest::kMaxRequestBytes - fixed + 1, 'x');
    EXPECT_EQ(HubRequest::Build(request, "h", &text), EBuild::kTooLong);
    request["v"] = std::string(HubRequest::kMaxRequestBytes, '%');  // triples when encoded
    EXPECT_EQ(HubRequest::Build(request, "h", &text), EBuild::kTooLong);
}

TEST(HubRequestTest, AnswerBodiesDecodeThenParseWhole) {
    struct Case {
        std::string body;
        HubAnswer result;
        std::string error;  // element 2 of a passed answer
    };
    const Case cases[] = {
        {"[3001,10001,\"%E5%8F%B7%E7%A0%81%E9%94%99%E8%AF%AF\"]", HubAnswer::kOk, "号码错误"},
        {"\r\n [1,10001,\"a%20b%25c+d\"] \r\n", HubAnswer::kOk, "a b%c+d"},
        {"%5B1%2C10001%2C%22x%22%5D", HubAnswer::kOk, "x"},
        {"[1,10000,{\"a\":", HubAnswer::kNotJson, ""},
        {"[1,10000] trailing", HubAnswer::kNotJson, ""},
        {"", HubAnswer::kNotJson, ""},
        {"<html>error</html>", HubAnswer::kNotJson, ""},
        {std::string(100, '[') + std::string(100, ']'), HubAnswer::kNotJson, ""},
        {"{\"a\":1}", HubAnswer::kNotArray, ""},
        {"10000", HubAnswer::kNotArray, ""},
    };
    for (const Case& c : cases) {
        Json::Value answer = "unchanged";
        EXPECT_EQ(HubRequest::Read(c.body, &answer), c.result) << c.body;
        if (c.result == HubAnswer::kOk) {
            EXPECT_EQ(answer[2].asString(), c.error);
        } else {
            EXPECT_EQ(answer, Json::Value("unchanged"));
        }
    }
}

}  // namespace
