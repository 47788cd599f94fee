// What the account-opening wizard asks of the HTTP node: the SMS code (3001), the registration
// (3002), the avatar index and the account a registration created. The program uses the node
// (MakeNodeRegisterBackend); tests put a recording one in its place.
#pragma once

#include <memory>
#include <string>

namespace qvEngine {
class IFeedbackObserver;
}  // namespace qvEngine

namespace clientRegister {

class IRegisterBackend {
public:
    virtual ~IRegisterBackend();

    virtual void AuthenticateInformation(const std::string& mobile,
                                         const std::string& platform,
                                         int simulated,
                                         qvEngine::IFeedbackObserver* observer) = 0;
    virtual void VerifyMessage(const std::string& mobile,
                               const std::string& nickname,
                               const std::string& code,
                               const std::string& params,
                               const std::string& gender,
                               int avatar,
                               qvEngine::IFeedbackObserver* observer) = 0;
    virtual void SetProfile(int avatar) = 0;
    virtual int GetProfile() = 0;
    // 1 with the account when a registration created one, else 0.
    virtual int GetRegisteredAccount(std::string* userName, std::string* password) = 0;
};

// The HTTP node's operations; without the node requests go nowhere and the avatar stays 0.
std::unique_ptr<IRegisterBackend> MakeNodeRegisterBackend();

}  // namespace clientRegister
