#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ParsedJson.h"
#include "qvEngine/json/JsonFields.h"
#include "qvEngine/json/JsonText.h"

namespace {

using namespace qvEngine;

struct SStops {
    int64_t TakeProfit = 0;
    int64_t StopLoss = 0;
    bool operator==(const SStops&) const = default;
};

struct SServer {
    std::string Host;
    int Port = 0;
    bool operator==(const SServer&) const = default;
};

// One member of every kind the tables know.
struct SSample {
    bool Flag = false;
    int Count = 7;
    int64_t Big = 0;
    double Ratio = 1.5;
    std::string Name = "def";
    SServer Server;
    std::vector<std::string> Tags;
    std::map<std::string, SStops> Stops;
    std::vector<std::pair<std::string, std::string>> Pairs;
    std::map<std::string, SServer> Servers;
    bool operator==(const SSample&) const = default;
};

}  // namespace

template <>
struct qvEngine::JsonFields::Table<SStops> {
    static constexpr bool kAsArray = true;
    static constexpr auto kFields = std::make_tuple(JsonFields::Field("tp", &SStops::TakeProfit),
                                                    JsonFields::Field("sl", &SStops::StopLoss));
};

template <>
struct qvEngine::JsonFields::Table<SServer> {
    static constexpr auto kFields =
        std::make_tuple(JsonFields::Field("host", &SServer::Host),
                        JsonFields::Field(
                            "port",
                            &SServer::Port,
                            +[](const int& p) { return p >= 0 && p <= 65535; }));
};

template <>
struct qvEngine::JsonFields::Table<SSample> {
    static constexpr auto kFields =
        std::make_tuple(JsonFields::Field("flag", &SSample::Flag),
                        JsonFields::Field("count", &SSample::Count),
                        JsonFields::Field("big", &SSample::Big),
                        JsonFields::Field("ratio", &SSample::Ratio),
                        JsonFields::Field("name", &SSample::Name),
                        JsonFields::Field("server", &SSample::Server),
                        JsonFields::Field("tags", &SSample::Tags),
                        JsonFields::Field("stops", &SSample::Stops),
                        JsonFields::Field("pairs", &SSample::Pairs),
                        JsonFields::Field("servers", &SSample::Servers));
};

namespace {

using qvtest::Parsed;

SSample Full() {
    SSample s;
    s.Flag = true;
    s.Count = -3;
    s.Big = 1LL << 40;
    s.Ratio = 0.1 + 0.2;
    s.Name = "中文";
    s.Server = {"10.0.0.1", 7000};
    s.Tags = {"rb2405", ""};
    s.Stops = {{"rb2405", {12, -7}}};
    s.Pairs = {{"a", "b"}};
    s.Servers = {{"Trade", {"h", 1}}};
    return s;
}

TEST(JsonFieldsTest, WhatIsWrittenReadsBackEqual) {
    std::vector<SSample> samples = {SSample(), Full()};
    SSample edge = Full();
    edge.Count = std::numeric_limits<int>::min();
    edge.Big = std::numeric_limits<int64_t>::max();
    edge.Ratio = -0.0;
    edge.Name = std::string("nul\0inside \xff", 13);
    edge.Server = {"", 65535};
    edge.Tags.assign(50, "\"\\\n");
    edge.Stops = {{"", {std::numeric_limits<int64_t>::min(), 0}}, {std::string("k\0", 2), {1, 2}}};
    edge.Pairs = {{"", ""}, {"x", std::string(3000, 'y')}};
    edge.Servers.clear();
    samples.push_back(edge);
    SSample extremes = Full();
    extremes.Count = std::numeric_limits<int>::max();
    extremes.Big = std::numeric_limits<int64_t>::min();
    extremes.Ratio = std::numeric_limits<double>::denorm_min();
    samples.push_back(extremes);

    for (const SSample& sample : samples) {
        const std::string text = JsonText::Write(JsonFields::Write(sample));
        SSample tolerant;
        SSample strict;
        std::string error;
        ASSERT_TRUE(JsonFields::Read(Parsed(text), tolerant)) << text;
        ASSERT_TRUE(JsonFields::ReadStrict(Parsed(text), strict, &error)) << text << ": " << error;
        EXPECT_EQ(tolerant, sample) << text;
        EXPECT_EQ(strict, sample) << text;
    }
    // The table's keys, and a list record as a list.
    EXPECT_EQ(JsonText::Write(JsonFields::Write(Full())),
              R"({"big":1099511627776,"count":-3,"flag":true,"name":"中文","pairs":[["a","b"]],)"
              R"("ratio":0.30000000000000004,"server":{"host":"10.0.0.1","port":7000},)"
              R"("servers":{"Trade":{"host":"h","port":1}},"stops":{"rb2405":[12,-7]},)"
              R"("tags":["rb2405",""]})");
}

TEST(JsonFieldsTest, TolerantReadingKeepsWhatDoesNotFit) {
    struct Case {
        const char* json;
        void (*expect)(SSample&);  // turns Full() into the expected result
    } const cases[] = {
        {"{}", [](SSample&) {}},
        {R"({"count":"x","name":5,"flag":1,"big":1.0,"ratio":"1","server":5,"tags":"a"})",
         [](SSample&) {}},
        {R"({"count":null,"name":null,"stops":null,"servers":null})", [](SSample&) {}},
        {R"({"count":4294967296})", [](SSample&) {}},
        {R"({"count":true,"ratio":2})",
         [](SSample& s) {
             s.Count = 1;
             s.Ratio = 2;
         }},
        {R"({"server":{"host":"h2","port":70000}})", [](SSample& s) { s.Server.Host = "h2"; }},
        {R"({"tags":["a",1,null,"b",["c"]]})",
         [](SSample& s) {
             s.Tags = {"a", "b"};
         }},
        {R"({"tags":[],"stops":{},"pairs":[]})",
         [](SSample& s) {
             s.Tags.clear();
             s.Stops.clear();
             s.Pairs.clear();
         }},
        {R"({"stops":{"x":[1,2,3],"y":[1,"2"],"z":[1],"w":{"tp":1,"sl":2}}})",
         [](SSample& s) {
             s.Stops = {{"x", {1, 2}}};
         }},
        {R"({"pairs":[["a"],["b","c"],[1,"d"],"e"]})",
         [](SSample& s) {
             s.Pairs = {{"b", "c"}};
         }},
        {R"({"servers":{"A":{"port":5},"B":7,"C":{"port":-1}}})",
         [](SSample& s) {
             s.Servers = {{"A", {"", 5}}, {"C", {"", 0}}};
         }},
    };
    for (const Case& c : cases) {
        SSample read = Full();
        SSample expected = Full();
        c.expect(expected);
        EXPECT_TRUE(JsonFields::Read(Parsed(c.json), read)) << c.json;
        EXPECT_EQ(read, expected) << c.json;
    }
    SSample kept = Full();
    EXPECT_FALSE(JsonFields::Read(Parsed("[1]"), kept));
    EXPECT_EQ(kept, Full());
}

TEST(JsonFieldsTest, StrictReadingNamesWhatDoesNotFit) {
    struct Case {
        const char* json;
        const char* error;  // empty: read
    } const cases[] = {
        {R"({"count":null,"future":1})", ""},
        {R"({"count":"7"})", R"("count" is not an integer)"},
        {R"({"count":true})", R"("count" is not an integer)"},
        {R"({"count":2147483648})", R"("count" is not an integer)"},
        {R"({"ratio":false})", R"("ratio" is not a number)"},
        {R"({"flag":0})", R"("flag" is not true or false)"},
        {R"({"name":[]})", R"("name" is not a text)"},
        {R"({"server":"x"})", R"("server" is not an object)"},
        {R"({"server":{"port":70000}})", R"("server.port" is out of range)"},
        {R"({"tags":["a",2]})", R"("tags.1" is not a text)"},
        {R"({"stops":{"rb":[1,"2"]}})", R"("stops.rb.sl" is not an integer)"},
        {R"({"stops":{"rb":[1]}})", R"("stops.rb" is not a list of 2)"},
        {R"({"pairs":[["a",{}]]})", R"("pairs.0.1" is not a text)"},
        {"[]", "\"(document)\" is not an object"},
    };
    for (const Case& c : cases) {
        SSample read;
        std::string error = "untouched";
        EXPECT_EQ(JsonFields::ReadStrict(Parsed(c.json), read, &error), *c.error == '\0') << c.json;
        EXPECT_EQ(error, *c.error == '\0' ? "untouched" : c.error) << c.json;
    }
}

TEST(JsonFieldsTest, WritingIntoADocumentKeepsMembersTheTableDoesNotName) {
    Json::Value document = Parsed(R"({"future":{"x":1},"count":99,"host":"kept"})");
    JsonFields::WriteInto(Full(), document);
    EXPECT_EQ(JsonRead::Int(JsonRead::Member(document, "future"), "x", 0), 1);
    EXPECT_EQ(JsonRead::Int(document, "count", 0), -3);
    EXPECT_EQ(JsonRead::String(document, "host", ""), "kept");
    Json::Value none = Json::Value(5);
    JsonFields::WriteInto(SSample(), none);
    EXPECT_EQ(JsonRead::String(none, "name", ""), "def");
}

}  // namespace
