// The quick reader in front of jsoncpp's: every text it takes gives the value jsoncpp's reader
// gives, type for type, and every text jsoncpp refuses it declines.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../src/json/QuickRead.h"
#include "qvEngine/json/JsonText.h"

namespace {

using qvEngine::JsonText::detail::EQuickRead;
using qvEngine::JsonText::detail::QuickRead;

// Equal and of the same type at every level (jsoncpp's == takes 1 and 1u as one value).
bool Same(const Json::Value& a, const Json::Value& b) {
    if (a.type() != b.type()) {
        return false;
    }
    if (a.isArray()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            if (!Same(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.isObject()) {
        if (a.getMemberNames() != b.getMemberNames()) {
            return false;
        }
        for (auto it = a.begin(); it != a.end(); ++it) {
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            if (!Same(*it, *b.find(name, end))) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

// jsoncpp's reader as the library sets it up, without the quick reader in front.
bool JsoncppParse(const std::string& text, Json::Value* out) {
    std::string errors;
    try {
        return qvEngine::JsonText::detail::FullReader().parse(
            text.data(), text.data() + text.size(), out, &errors);
    } catch (...) {
        return false;  // too deep
    }
}

// Declined, or the value jsoncpp gives; a text jsoncpp refuses is declined.
void ExpectAgreement(const std::string& text) {
    Json::Value quick("untouched");
    const EQuickRead result = QuickRead(text, &quick);
    Json::Value full;
    const bool parsed = JsoncppParse(text, &full);
    if (result == EQuickRead::kDeclined) {
        EXPECT_TRUE(Same(quick, Json::Value("untouched"))) << text;
        return;
    }
    ASSERT_TRUE(parsed) << "taken, but jsoncpp refuses: " << text;
    EXPECT_TRUE(Same(quick, full)) << text;
}

TEST(JsonQuickReadTest, PlainTextsAreTakenAsJsoncppReadsThem) {
    const char* const texts[] = {
        R"([3003,{"commission":500,"id":8589934593,"instrument_id":"rb2410","reason":"","v":-7}])",
        R"([2001,"1884862665362264277",[10000]])",
        " \t\r\n{ \"a\" : [ 1 , [ ] , { } , true , false , null ] , \"b\" : \"中文\" } \n",
        R"({"a":1,"a":"two","b":{"c":{"d":[[0]]}}})",  // a name given twice keeps its last value
        R"({"":0,"x":-0,"y":999999999999999999,"z":-999999999999999999})",
        R"("text")",
        "12",
        "null",
        "[\"\x01\x7f\xff\"]",  // bytes JSON leaves unescaped are taken as they are
    };
    for (const char* text : texts) {
        Json::Value quick;
        EXPECT_EQ(QuickRead(text, &quick), EQuickRead::kOk) << text;
        ExpectAgreement(text);
    }
}

TEST(JsonQuickReadTest, EverythingElseIsDeclined) {
    const std::string deep = std::string(qvEngine::JsonText::detail::kQuickDepth + 1, '[') +
                             std::string(qvEngine::JsonText::detail::kQuickDepth + 1, ']');
    const std::string texts[] = {
        R"(["a\"b"])",             // escapes
        R"(["\u4e2d"])",           //
        "[1.5]",                   // reals
        "[1e3]",                   //
        "[1E-3]",                  //
        "[1234567890123456789]",   // 19 digits
        "[-1234567890123456789]",  //
        "[01]",                    // a leading zero
        "[-]",                     //
        "[+1]",                    //
        "[1,]",                    // syntax errors
        "{\"a\":1,}",              //
        "{\"a\" 1}",               //
        "{a:1}",                   //
        "[1 2]",                   //
        "[1]]",                    //
        "[1] [2]",                 //
        "[1] //",                  //
        "[tru]",                   //
        "[truex]",                 //
        "[nul",                    //
        "[\"open",                 //
        "",                        //
        "   ",                     //
        deep,                      // deeper than the quick reader goes
    };
    for (const std::string& text : texts) {
        Json::Value quick("untouched");
        EXPECT_EQ(QuickRead(text, &quick), EQuickRead::kDeclined) << text;
        EXPECT_TRUE(Same(quick, Json::Value("untouched"))) << text;
    }
    // The library's parse still reads what is declined as before.
    Json::Value value;
    ASSERT_TRUE(qvEngine::JsonText::Parse(R"({"a":"\u4e2d\"","b":1.5,"c":1e3})", &value));
    EXPECT_EQ(value["a"].asString(), "中\"");
    EXPECT_EQ(value["b"].asDouble(), 1.5);
    ASSERT_TRUE(qvEngine::JsonText::Parse(deep, &value));
    EXPECT_FALSE(qvEngine::JsonText::Parse("[1,]", &value));
}

// Texts built from JSON's pieces and some that are not, with a fixed seed: the quick reader
// agrees with jsoncpp on every one it takes.
TEST(JsonQuickReadTest, GeneratedTextsAgreeWithJsoncpp) {
    std::mt19937 random(20261217);
    const std::vector<std::string> scalars = {
        "0",
        "-0",
        "7",
        "-12",
        "123456789012345678",
        "1234567890123456789",
        "00",
        "1.0",
        "2e2",
        "-",
        "true",
        "false",
        "null",
        "\"\"",
        "\"ab c\"",
        "\"\\n\"",
        "\"\xe4\xb8\xad\"",
        "tru",
        "\"x",
    };
    const std::vector<std::string> spaces = {"", "", "", " ", "\n\t", "\r"};
    std::function<std::string(int)> build = [&](int depth) -> std::string {
        const unsigned pick = random() % 10;
        const std::string& space = spaces[random() % spaces.size()];
        if (depth > 3 || pick < 5) {
            return space + scalars[random() % scalars.size()] + space;
        }
        const bool object = pick < 8;
        std::string text = object ? "{" : "[";
        const unsigned count = random() % 4;
        for (unsigned k = 0; k < count; ++k) {
            if (k > 0) {
                text += random() % 20 == 0 ? "" : ",";
            }
            if (object) {
                text += space + "\"k" + std::to_string(random() % 3) + "\"" + space + ":";
            }
            text += build(depth + 1);
        }
        if (random() % 25 == 0) {
            text += ",";
        }
        text += object ? "}" : "]";
        return text;
    };
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = build(0);
        Json::Value quick;
        taken += QuickRead(text, &quick) == EQuickRead::kOk ? 1 : 0;
        ExpectAgreement(text);
    }
    // Both kinds came up: the comparison saw taken texts and declined ones.
    EXPECT_GT(taken, 300);
    EXPECT_LT(taken, 2700);
}

}  // namespace
