// The prompt queue: texts reach the box in the order they came, also those posted while a box is
// open; an empty text shows nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PromptQueue.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/Prompt.h"

namespace {

class PromptQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        qvEngine::MessageMgr::Instance()->Reg(&client::CPromptWrap::Instance(), MSG_ERROR_PROMPT);
    }
    void TearDown() override {
        qvEngine::MessageMgr::Instance()->UnReg(&client::CPromptWrap::Instance());
        qvEngine::SetPromptHook(nullptr);
    }
    // Runs the loop until nothing more is delivered.
    static void Drain() {
        while (qvEngine::MainLoop().RunReady() > 0) {
        }
    }
};

TEST_F(PromptQueueTest, TextsPostedWhileABoxIsOpenFollowItInOrder) {
    std::vector<std::string> shown;
    std::vector<std::string> captions;
    qvEngine::SetPromptHook([&](const std::string& text, const std::string& caption) {
        shown.push_back(text);
        captions.push_back(caption);
        if (text == "第一") {
            // While the first box is open, more texts come and the box's own loop runs.
            client::PromptCallback("第二");
            client::PromptCallback("");
            client::PromptCallback("第三");
            Drain();
        }
    });
    client::PromptCallback("第一");
    client::PromptCallback("");
    EXPECT_TRUE(shown.empty());  // nothing before the message arrives
    Drain();
    EXPECT_EQ(shown, (std::vector<std::string>{"第一", "第二", "第三"}));
    EXPECT_EQ(captions, std::vector<std::string>(3, "提示"));
    EXPECT_EQ(client::CPromptWrap::Instance().Waiting(), 0u);
}

TEST_F(PromptQueueTest, EmptyTextsAndOtherMessagesShowNothing) {
    std::vector<std::string> shown;
    qvEngine::SetPromptHook(
        [&](const std::string& text, const std::string&) { shown.push_back(text); });
    client::PromptCallback("");
    client::PromptCallback(nullptr);
    Drain();
    client::CPromptWrap::Instance().Append("等待");
    EXPECT_EQ(client::CPromptWrap::Instance().OnMessage(MSG_APP_QUIT, 0, 0), 1);
    EXPECT_TRUE(shown.empty());
    Drain();  // the queued text waits for the next 1654
    EXPECT_TRUE(shown.empty());
    client::PromptCallback("");
    Drain();
    EXPECT_EQ(shown, std::vector<std::string>{"等待"});
    // One 1654 shows every text that waits.
    client::CPromptWrap::Instance().Append("甲");
    client::CPromptWrap::Instance().Append("乙");
    client::CPromptWrap::Instance().OnMessage(MSG_ERROR_PROMPT, 0, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"等待", "甲", "乙"}));
}

}  // namespace
