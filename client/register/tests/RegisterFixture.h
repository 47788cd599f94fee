// Shared by the wizard's tests: a backend that records the requests in place of the HTTP node and
// answers them on demand, the prompt and file hooks, and running Qt's loop until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <string>
#include <vector>

#include "clientQt/Prompts.h"
#include "clientRegister/RegisterBackend.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

namespace registerTest {

struct SCodeRequest {
    std::string Mobile;
    std::string Platform;
    int Simulated = 0;
    bool operator==(const SCodeRequest&) const = default;
};

struct SRegistration {
    std::string Mobile;
    std::string Nickname;
    std::string Code;
    std::string Params;
    std::string Gender;
    int Avatar = 0;
    bool operator==(const SRegistration&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SCodeRequest& r) {
    return out << r.Mobile << "/" << r.Platform << "/" << r.Simulated;
}
inline std::ostream& operator<<(std::ostream& out, const SRegistration& r) {
    return out << r.Mobile << "/" << r.Nickname << "/" << r.Code << "/" << r.Params << "/"
               << r.Gender << "/" << r.Avatar;
}

class RecordingRegister : public clientRegister::IRegisterBackend {
public:
    void AuthenticateInformation(const std::string& mobile,
                                 const std::string& platform,
                                 int simulated,
                                 qvEngine::IFeedbackObserver* observer) override {
        codes.push_back({mobile, platform, simulated});
        code_observers.push_back(observer);
    }
    void VerifyMessage(const std::string& mobile,
                       const std::string& nickname,
                       const std::string& code,
                       const std::string& params,
                       const std::string& gender,
                       int avatar,
                       qvEngine::IFeedbackObserver* observer) override {
        registrations.push_back({mobile, nickname, code, params, gender, avatar});
        registration_observers.push_back(observer);
    }
    void SetProfile(int avatar) override { profile = avatar; }
    int GetProfile() override { return profile; }
    int GetRegisteredAccount(std::string* userName, std::string* password) override {
        if (account_user.empty()) {
            return 0;
        }
        *userName = account_user;
        *password = account_password;
        return 1;
    }

    // Tells an observer of a request an answer (error 0 passed, 1 refused).
    static void Answer(qvEngine::IFeedbackObserver* observer,
                       int code,
                       int error,
                       const std::string& text) {
        qvEngine::RefPtr<FeedbackParam> param(new FeedbackParam(code, error, text));
        observer->Update(param.get());
    }

    std::vector<SCodeRequest> codes;
    std::vector<qvEngine::IFeedbackObserver*> code_observers;
    std::vector<SRegistration> registrations;
    std::vector<qvEngine::IFeedbackObserver*> registration_observers;
    int profile = 0;
    std::string account_user;
    std::string account_password;
};

// Runs Qt's loop until the condition holds; false after a generous limit that only a hung test
// reaches.
inline bool RunUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 30000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs what is queued now (the pages handle answers queued).
inline void Drain() {
    for (int k = 0; k < 5; ++k) {
        QApplication::processEvents();
    }
}

// Captures every message box (text and caption) and names the file of every file dialog.
class PromptHooks : public ::testing::Test {
protected:
    void SetUp() override {
        qvEngine::SetPromptHook([this](const std::string& text, const std::string& caption) {
            prompts.push_back(text);
            captions.push_back(caption);
        });
        clientQt::SetOpenFileHook([this](const std::string& filter) {
            filters.push_back(filter);
            return chosen_file;
        });
    }
    void TearDown() override {
        qvEngine::SetPromptHook(nullptr);
        clientQt::SetOpenFileHook(nullptr);
    }

    std::vector<std::string> prompts;
    std::vector<std::string> captions;
    std::vector<std::string> filters;
    std::string chosen_file;
};

}  // namespace registerTest
