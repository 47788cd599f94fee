// Requests and observers the suites send and listen with: a request of any code under the standard
// answer handling, and an observer that keeps what it was told.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "HttpCommand.h"
#include "qvEngine/ObserverInterfaces.h"

namespace httptest {

class CTestCommand : public CStandardHttpCommand {
public:
    explicit CTestCommand(int code) : CStandardHttpCommand(code, new FeedbackParam) {}
    ~CTestCommand() override;

    // Runs once the answer was handled (the observers told or not).
    std::function<void()> AfterAnswer;
    int Answers = 0;

    void ProcessFeedback(Json::Value& answer) override {
        ++Answers;
        CStandardHttpCommand::ProcessFeedback(answer);
        if (AfterAnswer) {
            AfterAnswer();
        }
    }
};

inline CTestCommand::~CTestCommand() = default;

struct SHeard {
    int Code;
    int Error;
    std::string Text;

    bool operator==(const SHeard&) const = default;
};

class FeedbackRecorder : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override {
        heard.push_back({param->Code, param->Error, param->Text});
    }
    std::vector<SHeard> heard;
};

}  // namespace httptest
