// The gateway session's two commands: what goes on the trade link and what their observers hear.
#include <gtest/gtest.h>

#include "TraderFixture.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/json/JsonText.h"

namespace qvtrader::test {
namespace {

using GatewayTest = TraderFixture;

struct SOperation {
    const char* Name;
    int (qvTrader::*Send)(qvEngine::IObserver*);
    int Code;
    int MsgType;
};
const SOperation kOperations[] = {
    {"gateway authentication", &qvTrader::AuthenticateGateway, 9, 101},
    {"heartbeat mode", &qvTrader::SetHeartbeatMode, 13, 13},
};

TEST_F(GatewayTest, RequestsCarryTheSessionHeaderAndAnEmptyBody) {
    for (const SOperation& op : kOperations) {
        SCOPED_TRACE(op.Name);
        sent_.clear();
        ASSERT_EQ((node_.get()->*op.Send)(nullptr), CMD_RET_SENT);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].MsgType, op.MsgType);
        const Json::Value& request = Sent()[0].Request;
        ASSERT_EQ(request.size(), 4u);
        EXPECT_EQ(request[0].asInt(), op.Code);
        EXPECT_TRUE(request[1].isString());
        EXPECT_EQ(qvEngine::JsonText::Write(request[2]), "[880001,31,\"sk-test-1\"]");
        EXPECT_EQ(qvEngine::JsonText::Write(request[3]), "{}");
    }
}

TEST_F(GatewayTest, AnswersReachTheObserversAsBasicFeedback) {
    struct SCase {
        const char* Result;
        int Outcome;
        const char* Text;
    };
    const SCase cases[] = {
        {"[10000]", 0, ""},
        {"[10000,\"认证通过\"]", 0, ""},
        {"[10001,\"会话无效\"]", 1, "会话无效"},
        {"[10001]", 1, ""},
        {"[10001,42]", 1, ""},      // a reason that is no text
        {"\"not a list\"", 1, ""},  // no status at all
        {"[\"10000\"]", 1, ""},     // a status that is no number
    };
    for (const SOperation& op : kOperations) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(op.Name) + " " + c.Result);
            sent_.clear();
            BasicFeedbackRecorder observer;
            ASSERT_EQ((node_.get()->*op.Send)(&observer), CMD_RET_SENT);
            ASSERT_EQ(Sent().size(), 1u);
            EXPECT_EQ(Answer(Sent()[0].Request, c.Result), 1u);
            ASSERT_EQ(observer.got.size(), 1u);
            EXPECT_EQ(observer.got[0].code, op.Code);
            EXPECT_EQ(observer.got[0].result, c.Outcome);
            EXPECT_EQ(observer.got[0].text, c.Text);
            EXPECT_EQ(manager_->PendingCount(), 0u);  // finished with its answer
        }
    }
}

TEST_F(GatewayTest, ACommandTheLinkDidNotTakeIsNotKept) {
    send_result_ = -110;
    for (const SOperation& op : kOperations) {
        SCOPED_TRACE(op.Name);
        BasicFeedbackRecorder observer;
        EXPECT_EQ((node_.get()->*op.Send)(&observer), CMD_RET_DISCONNECTED);
        EXPECT_EQ(manager_->PendingCount(), 0u);
        EXPECT_TRUE(observer.got.empty());
    }
}

}  // namespace
}  // namespace qvtrader::test
