// The standard answer handling and the reading of an answer body before it.
#include <gtest/gtest.h>

#include "TestCommands.h"

namespace {

using httptest::CTestCommand;
using httptest::FeedbackRecorder;
using httptest::SHeard;

TEST(HttpCommandTest, StandardAnswerHandling) {
    struct Case {
        std::string body;
        IHttpCommand::EParse parse;
        std::vector<SHeard> heard;
    };
    const Case cases[] = {
        {"[3001,10000]", IHttpCommand::EParse::kOk, {{3001, 0, ""}}},
        {"[3001,10000,\"payload\"]", IHttpCommand::EParse::kOk, {{3001, 0, ""}}},
        {"[3001,10001,\"%E4%BB%A4%E7%89%8C%E6%97%A0%E6%95%88\"]",
         IHttpCommand::EParse::kOk,
         {{3001, 1, "令牌无效"}}},
        {"[3001,10001,7]", IHttpCommand::EParse::kOk, {}},
        {"[3001,10001]", IHttpCommand::EParse::kOk, {}},
        {"[3001,10002,\"x\"]", IHttpCommand::EParse::kOk, {}},
        {"[3001,\"10000\"]", IHttpCommand::EParse::kOk, {}},
        // Element 0 echoes the request's code: an answer of another request is not taken.
        {"[]", IHttpCommand::EParse::kOtherRequest, {}},
        {"[3002,10000]", IHttpCommand::EParse::kOtherRequest, {}},
        {"[0,10001,\"x\"]", IHttpCommand::EParse::kOtherRequest, {}},
        {"[\"3001\",10000]", IHttpCommand::EParse::kOtherRequest, {}},
        {"[true,10000]", IHttpCommand::EParse::kOtherRequest, {}},
        {"[3001,10000,{\"a\":", IHttpCommand::EParse::kUnread, {}},
        {"{\"x\":10000}", IHttpCommand::EParse::kUnread, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        qvEngine::RefPtr<CTestCommand> command(new CTestCommand(3001));
        FeedbackRecorder first;
        FeedbackRecorder second;
        command->addObserver(&first);
        command->addObserver(&second);
        {
            FeedbackRecorder gone;  // observers are held weakly: a destroyed one is skipped
            command->addObserver(&gone);
        }
        EXPECT_EQ(command->ParseResponse(c.body.data(), static_cast<int>(c.body.size())), c.parse);
        EXPECT_EQ(first.heard, c.heard);
        EXPECT_EQ(second.heard, c.heard);
        EXPECT_EQ(command->Answers, c.parse == IHttpCommand::EParse::kOk ? 1 : 0);
    }
}

TEST(HttpCommandTest, TheRequestObjectCarriesTheCodeAndTheRecordItsCode) {
    CTestCommand command(4016);
    EXPECT_EQ(command.RequestCode(), 4016);
    EXPECT_EQ(command.Result()->Code, 4016);
    std::string text;
    ASSERT_EQ(command.BuildRequest("hub", &text), HubRequest::EBuild::kOk);
    EXPECT_EQ(text.rfind("GET /websocial/hub?requestCode=4016 HTTP/1.1\r\n", 0), 0u) << text;
}

}  // namespace
