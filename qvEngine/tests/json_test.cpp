#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <json/writer.h>

#include "ParsedJson.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/json/ObjectText.h"
#include "qvEngine/records/ReadPriceSource.h"

namespace {

using namespace qvEngine;

using qvtest::Parsed;

// The same document written by jsoncpp's own writer set up for compact UTF-8 text with 17
// significant digits: Write must give these bytes for every document with a JSON form.
std::string JsoncppText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = true;
    builder["precision"] = 17;
    builder["precisionType"] = "significant";
    return Json::writeString(builder, value);
}

std::string Nested(int depth, std::string_view inner) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonTextTest, ParseAcceptsWholeDocumentsOnly) {
    const char* good[] = {
        "[1,2]",
        "  {\"a\" : [true, null]}\n",
        "1",
        "\"text\"",
        "\xEF\xBB\xBF[1]",
        "{\"a\":1,\"a\":2}",  // a repeated key: the last one counts
    };
    for (const char* text : good) {
        Json::Value value;
        EXPECT_TRUE(JsonText::Parse(text, &value)) << text;
    }
    EXPECT_EQ(JsonRead::Int(Parsed("{\"a\":1,\"a\":2}"), "a", 0), 2);

    const std::string bad[] = {
        "",
        " ",
        "[1] x",
        "[1]]",
        "[1",
        "{\"a\":}",
        "[1,]",
        "// c\n[1]",
        "[1] /* c */",
        "'a'",
        "[NaN]",
        "[1e999]",
        "{1:2}",
        std::string("[1]\0", 4),
        std::string("[1]\0x", 5),
        std::string("[\"a\0\"]", 6),
        Nested(65, "1"),
        Nested(100000, ""),
    };
    for (const std::string& text : bad) {
        Json::Value value("untouched");
        std::string error;
        EXPECT_FALSE(JsonText::Parse(text, &value, &error)) << text.substr(0, 40);
        EXPECT_FALSE(error.empty()) << text.substr(0, 40);
        EXPECT_EQ(value, Json::Value("untouched")) << text.substr(0, 40);
    }
    Json::Value value;
    EXPECT_TRUE(JsonText::Parse(Nested(64, "1"), &value));
    EXPECT_TRUE(JsonText::Parse(Nested(64, ""), &value));
}

// The three JSON number types as the readers see them, from their text.
TEST(JsonReadTest, NumberTypesFollowTheText) {
    struct Case {
        const char* text;
        bool integer;
        bool real;
    };
    const Case cases[] = {
        {"1", true, false},
        {"-0", true, false},
        {"1.0", false, true},
        {"1e2", false, true},
        {"-2.5E-3", false, true},
        {"true", true, false},
        {"false", true, false},
        {"999999999999999999", true, false},
        {"9223372036854775807", true, false},
        {"18446744073709551615", true, false},
        // Integers past 64 bits fit no reader: kept as null, never as a real.
        {"18446744073709551616", false, false},
        {"-9223372036854775809", false, false},
        {"\"1\"", false, false},
        {"null", false, false},
        {"[1]", false, false},
    };
    for (const Case& c : cases) {
        const Json::Value value = Parsed(c.text);
        EXPECT_EQ(JsonRead::IsInteger(value), c.integer) << c.text;
        EXPECT_EQ(JsonRead::IsReal(value), c.real) << c.text;
    }
}

// Digits inside strings are text: an oversized literal is found beside them, after escaped quotes
// and backslashes, and at any depth.
TEST(JsonReadTest, OversizedIntegersAreFoundBesideStringsOfDigits) {
    struct Case {
        const char* text;
        Json::ArrayIndex index;  // of the oversized literal in the top array
    };
    const Case cases[] = {
        {R"(["18446744073709551616", 18446744073709551616])", 1},
        {R"(["a\\", 18446744073709551616])", 1},
        {R"(["a\"", -9223372036854775809])", 1},
        {R"([[{"k": "1234567890123456789012"}], [{"k": 99999999999999999999}]])", 1},
    };
    for (const Case& c : cases) {
        const Json::Value value = Parsed(c.text);
        ASSERT_TRUE(value.isArray()) << c.text;
        EXPECT_TRUE(value[0].isString() || value[0].isArray()) << c.text;
        const Json::Value& oversized =
            value[c.index].isArray() ? value[c.index][0]["k"] : value[c.index];
        EXPECT_TRUE(oversized.isNull()) << c.text;
    }
    // Strings of digits alone leave the numbers as they are.
    const Json::Value kept = Parsed(R"(["18446744073709551616", 1.5, 123456789012345678])");
    EXPECT_EQ(kept[0].asString(), "18446744073709551616");
    EXPECT_TRUE(JsonRead::IsReal(kept[1]));
    EXPECT_EQ(JsonRead::Int64(kept[2], 0), 123456789012345678);
}

TEST(JsonReadTest, ReadersGiveTheDefaultForMissingMistypedOrOutOfRange) {
    const Json::Value doc = Parsed(R"({
        "int": -7, "big": 4294967296, "neg": -1, "max64": 9223372036854775807,
        "umax": 18446744073709551615, "huge": 100000000000000000000, "t": true, "f": false,
        "real": 2.5, "whole": 3.0, "text": "中文", "null": null, "list": [10, "x", 2.5],
        "obj": {"k": 1}})");
    const int kDef = -99;

    EXPECT_EQ(JsonRead::Int(doc, "int", kDef), -7);
    EXPECT_EQ(JsonRead::Int(doc, "t", kDef), 1);
    EXPECT_EQ(JsonRead::Int(doc, "f", kDef), 0);
    EXPECT_EQ(JsonRead::Int(doc, "big", kDef), kDef);
    EXPECT_EQ(JsonRead::Int(doc, "whole", kDef), kDef);  // 3.0 is a real
    EXPECT_EQ(JsonRead::Int(doc, "text", kDef), kDef);
    EXPECT_EQ(JsonRead::Int(doc, "null", kDef), kDef);
    EXPECT_EQ(JsonRead::Int(doc, "missing", kDef), kDef);
    EXPECT_EQ(JsonRead::Int(doc, "list", kDef), kDef);

    EXPECT_EQ(JsonRead::Int64(doc, "big", kDef), 4294967296);
    EXPECT_EQ(JsonRead::Int64(doc, "max64", kDef), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(JsonRead::Int64(doc, "umax", kDef), kDef);
    EXPECT_EQ(JsonRead::Int64(doc, "huge", kDef), kDef);
    EXPECT_EQ(JsonRead::UInt(doc, "neg", 5), 5u);
    EXPECT_EQ(JsonRead::UInt(doc, "big", 5), 5u);
    EXPECT_EQ(JsonRead::UInt(doc, "t", 5), 1u);
    EXPECT_EQ(JsonRead::UInt64(doc, "umax", 5), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(JsonRead::UInt64(doc, "neg", 5), 5u);

    EXPECT_EQ(JsonRead::Real(doc, "real", -1.0), 2.5);
    EXPECT_EQ(JsonRead::Real(doc, "whole", -1.0), 3.0);
    EXPECT_EQ(JsonRead::Real(doc, "int", -1.0), -1.0);  // an integer is no real
    EXPECT_EQ(JsonRead::Real(doc, "huge", -1.0), -1.0);
    EXPECT_EQ(JsonRead::Double(doc, "int", -1.0), -7.0);
    EXPECT_EQ(JsonRead::Double(doc, "t", -1.0), 1.0);
    EXPECT_EQ(JsonRead::Double(doc, "real", -1.0), 2.5);
    EXPECT_EQ(JsonRead::Double(doc, "text", -1.0), -1.0);

    EXPECT_EQ(JsonRead::String(doc, "text", "def"), "中文");
    EXPECT_EQ(JsonRead::String(doc, "int", "def"), "def");
    EXPECT_EQ(JsonRead::String(doc, "null", "def"), "def");
    EXPECT_EQ(JsonRead::Bool(doc, "t", false), true);
    EXPECT_EQ(JsonRead::Bool(doc, "int", true), true);

    // Members and elements of values that are not objects or arrays are null, never a throw.
    const Json::Value& list = JsonRead::Member(doc, "list");
    EXPECT_EQ(JsonRead::Int(JsonRead::At(list, 0), kDef), 10);
    EXPECT_EQ(JsonRead::String(JsonRead::At(list, 1)), "x");
    EXPECT_TRUE(JsonRead::At(list, 3).isNull());
    EXPECT_TRUE(JsonRead::At(doc, 0).isNull());
    EXPECT_TRUE(JsonRead::Member(list, "k").isNull());
    EXPECT_TRUE(JsonRead::Member(JsonRead::Member(doc, "text"), "k").isNull());
    EXPECT_EQ(JsonRead::Int(JsonRead::Member(doc, "obj"), "k", kDef), 1);
    EXPECT_TRUE(JsonRead::Has(doc, "null"));
    EXPECT_FALSE(JsonRead::Has(doc, "missing"));
    EXPECT_FALSE(JsonRead::Has(list, "0"));
    EXPECT_EQ(JsonRead::Int(Json::Value("text"), "k", kDef), kDef);
}

TEST(JsonTextTest, WriteIsCompactSortedAndKeepsUtf8) {
    Json::Value doc(Json::objectValue);
    doc["b"] = 1;
    doc["a"] = "中文 \"q\"\n";
    doc["B"] = Json::Value(Json::arrayValue);
    doc["ab"]["z"] = true;
    doc["ab"]["y"] = Json::Value();
    doc["r"] = 0.5;
    doc["n"] = Json::Value::Int64(-9223372036854775807LL - 1);
    EXPECT_EQ(JsonText::Write(doc), R"({"B":[],"a":"中文 \"q\"\n","ab":{"y":null,"z":true},"b":1,)"
                                    R"("n":-9223372036854775808,"r":0.5})");

    // What is written reads back the same, reals to the last bit.
    doc["r"] = 0.1 + 0.2;
    Json::Value back;
    ASSERT_TRUE(JsonText::Parse(JsonText::Write(doc), &back));
    EXPECT_EQ(back, doc);
    EXPECT_EQ(JsonRead::Real(back, "r", 0), 0.1 + 0.2);
}

// Strings are passed in blocks of eight bytes: every byte that needs an escape, and bytes that
// only look close to one (0x20, 0x7f, UTF-8 bytes), are escaped as jsoncpp does at every place of
// strings long enough to span blocks, alone and beside a second one.
TEST(JsonTextTest, EscapesAreFoundAtEveryPlaceOfAString) {
    const std::string bytes = std::string("\0\x01\x1f \"\\!#[]\x7f\x80\xc2\xe4", 14);
    for (size_t length = 1; length <= 19; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (const char byte : bytes) {
                std::string text(length, 'a');
                text[at] = byte;
                ASSERT_EQ(JsonText::Write(Json::Value(text)), JsoncppText(Json::Value(text)))
                    << length << " " << at << " " << static_cast<int>(byte);
                text[length - 1 - at] = '"';
                ASSERT_EQ(JsonText::Write(Json::Value(text)), JsoncppText(Json::Value(text)))
                    << length << " " << at << " " << static_cast<int>(byte) << " with a quote";
            }
        }
    }
}

// What the writer produces, the reader takes: documents built from edge values at random, and the
// deepest documents. A real without a JSON form (an infinity, NaN) reads back as null; everything
// else reads back equal, and writing what was read gives the same text again.
TEST(JsonTextTest, WhatIsWrittenReadsBack) {
    const double kInf = std::numeric_limits<double>::infinity();
    const std::vector<Json::Value> leaves = {
        Json::Value(),
        Json::Value(true),
        Json::Value(false),
        Json::Value(0),
        Json::Value(-1),
        Json::Value(std::numeric_limits<Json::Int64>::min()),
        Json::Value(std::numeric_limits<Json::Int64>::max()),
        Json::Value(std::numeric_limits<Json::UInt64>::max()),
        Json::Value(0.5),
        Json::Value(-0.0),
        Json::Value(0.1 + 0.2),
        Json::Value(9007199254740993.0),
        Json::Value(1e21),
        Json::Value(1e-7),
        Json::Value(std::numeric_limits<double>::denorm_min()),
        Json::Value(std::numeric_limits<double>::min()),
        Json::Value(std::numeric_limits<double>::max()),
        Json::Value(std::numeric_limits<double>::lowest()),
        Json::Value(kInf),
        Json::Value(-kInf),
        Json::Value(std::numeric_limits<double>::quiet_NaN()),
        Json::Value(""),
        Json::Value("中文"),
        Json::Value(std::string("a\0b", 3)),
        Json::Value("\x01\x1f\x7f\"\\/\t\r\n"),
        Json::Value("\xff\xfe bytes that are no UTF-8 \xed\xa0\x80"),
        Json::Value("\xe2\x80\xa8 line separator"),
    };
    // The value the reader must give back: reals without a JSON form become null.
    std::function<Json::Value(const Json::Value&)> expected = [&](const Json::Value& v) {
        if (v.isArray() || v.isObject()) {
            Json::Value out(v.type());
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (v.isArray()) {
                    out.append(expected(*it));
                } else {
                    out[it.name()] = expected(*it);
                }
            }
            return out;
        }
        return v.isDouble() && !std::isfinite(v.asDouble()) ? Json::Value() : v;
    };
    auto check = [&](const Json::Value& doc) {
        const std::string text = JsonText::Write(doc);
        Json::Value back;
        std::string error;
        ASSERT_TRUE(JsonText::Parse(text, &back, &error)) << text.substr(0, 200) << ": " << error;
        EXPECT_EQ(back, expected(doc)) << text.substr(0, 200);
        EXPECT_EQ(JsonText::Write(back), text);
        EXPECT_EQ(text, JsoncppText(expected(doc)));
    };

    for (const Json::Value& leaf : leaves) {
        check(leaf);
    }
    std::mt19937 random(20240305);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::function<Json::Value(int)> build = [&](int depth) {
        const size_t kind = depth >= 4 ? 0 : pick(3);
        if (kind == 0) {
            return leaves[pick(leaves.size())];
        }
        Json::Value out(kind == 1 ? Json::arrayValue : Json::objectValue);
        for (size_t n = pick(4); n > 0; --n) {
            if (kind == 1) {
                out.append(build(depth + 1));
            } else {
                out[JsonRead::String(leaves[21 + pick(leaves.size() - 21)])] = build(depth + 1);
            }
        }
        return out;
    };
    for (int i = 0; i < 500; ++i) {
        check(build(0));
    }
    // An array set at an index holds null at the indices below it that were never set.
    Json::Value sparse(Json::arrayValue);
    sparse[3] = 0.5;
    EXPECT_EQ(JsonText::Write(sparse), "[null,null,null,0.5]");
    EXPECT_EQ(JsonText::Write(sparse), JsoncppText(sparse));

    // The deepest document the reader takes is written whole; one level more is refused, and the
    // convenience form writes a document the reader takes.
    Json::Value deepest = Json::Value(-kInf);
    for (int depth = 0; depth < JsonText::kMaxDepth; ++depth) {
        Json::Value outer(Json::arrayValue);
        outer.append(deepest);
        deepest = outer;
    }
    check(deepest);
    std::string text = "untouched";
    EXPECT_EQ(JsonText::Write(deepest, &text), JsonText::EWrite::kOk);
    EXPECT_EQ(text, Nested(JsonText::kMaxDepth, "null"));
    Json::Value tooDeep(Json::objectValue);
    tooDeep["k"] = deepest;
    text = "untouched";
    EXPECT_EQ(JsonText::Write(tooDeep, &text), JsonText::EWrite::kTooDeep);
    EXPECT_EQ(text, "untouched");
    Json::Value back;
    EXPECT_TRUE(JsonText::Parse(JsonText::Write(tooDeep), &back));
}

// An object written straight to text gives the text of the Json::Value given the same members
// the same way: names sorted byte-wise (upper case, UTF-8 and escapes included), a name set again
// keeping its last value, every kind of value written as that Json::Value member is.
TEST(JsonTextTest, ObjectTextIsTheTextOfTheSameJsonObject) {
    JsonText::ObjectText example;
    example["price"] = Json::Int64(5000000000);
    example["instrument_id"] = std::string("螺纹\"2410\"");
    example["up_level"] = false;
    example["price"] = Json::Int64(-9223372036854775807LL - 1);
    std::string text = "[1,";
    example.AppendTo(&text);
    EXPECT_EQ(text, R"([1,{"instrument_id":"螺纹\"2410\"","price":-9223372036854775808,)"
                    R"("up_level":false})");

    static const std::vector<std::string> names = {
        "a", "ab", "B", "b", "", "中文", "down_price", "down_level", "a\"q", "\t\x01", "é"};
    std::mt19937 random(20261217);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    // Sets one value through each overload on both objects.
    using Setter = std::function<void(JsonText::ObjectText::Member, Json::Value&)>;
    auto both = [](auto value) -> Setter {
        return [value](JsonText::ObjectText::Member member, Json::Value& json) {
            member = value;
            json = value;
        };
    };
    Json::Value list(Json::arrayValue);
    list.append("ask_bid_price");
    list.append(Json::Int64(5000000000));
    const std::vector<Setter> setters = {
        both(true),
        both(false),
        both(0),
        both(-2147483647 - 1),
        both(4294967295u),
        both(Json::Int64(-9223372036854775807LL - 1)),
        both(Json::UInt64(18446744073709551615ULL)),
        both(Json::UInt(3000000000u)),
        both(0.1 + 0.2),
        both(std::numeric_limits<double>::infinity()),
        both("U"),
        both(std::string("中文 \"q\"\\\n\x01")),
        both(Json::Value()),
        both(list),
    };
    for (int round = 0; round < 300; ++round) {
        JsonText::ObjectText object;
        Json::Value reference(Json::objectValue);
        for (size_t n = pick(2 * names.size()); n > 0; --n) {
            const std::string& name = names[pick(names.size())];
            setters[pick(setters.size())](object[name], reference[name]);
        }
        std::string written = "head";
        object.AppendTo(&written);
        ASSERT_EQ(written, "head" + JsonText::Write(reference)) << round;
    }
}

TEST(ReadPriceSourceTest, EveryJsonType) {
    struct Case {
        const char* json;
        int kind;
        int64_t value;
    };
    // `out` starts as {PK_COUNTERPARTY, 42}: a market result keeps the value.
    const Case cases[] = {
        {"\"market\"", PK_MARKET, 42},
        {"35100", PK_LIMIT, 35100},
        {"-5", PK_LIMIT, -5},
        {"9223372036854775807", PK_LIMIT, std::numeric_limits<int64_t>::max()},
        {"true", PK_LIMIT, 1},
        {"18446744073709551615", PK_MARKET, 42},  // no 64-bit price
        {"3510.5", PK_MARKET, 42},
        {"3510.0", PK_MARKET, 42},
        {"null", PK_MARKET, 42},
        {"{\"a\":1}", PK_MARKET, 42},
        {"[\"ask_bid_price\", 2]", PK_CHASE, 2},
        {"[\"last_price\", 3]", PK_SAME_SIDE_CHASE, 3},
        {"[1, 3]", PK_SAME_SIDE_CHASE, 3},
        {"[\"ask_bid_price\"]", PK_CHASE, 0},
        {"[]", PK_SAME_SIDE_CHASE, 0},
        {"[\"ask_bid_price\", \"2\"]", PK_CHASE, 0},
        {"[\"ask_bid_price\", 4294967296]", PK_CHASE, 0},  // element 1 is read as an int
        {"[\"ask_bid_price\", -2147483648]", PK_CHASE, -2147483648LL},
        {"[\"ask_bid_price\", true]", PK_CHASE, 1},
    };
    for (const Case& c : cases) {
        SExePrice out(PK_COUNTERPARTY, 42);
        ReadPriceSource(Parsed(c.json), out);
        EXPECT_EQ(out.Kind, c.kind) << c.json;
        EXPECT_EQ(out.Value, c.value) << c.json;
    }
}

}  // namespace
