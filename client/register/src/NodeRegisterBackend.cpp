// The wizard's backend of the running program: the HTTP node.
#include "clientRegister/RegisterBackend.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/qvCore.h"

namespace clientRegister {

IRegisterBackend::~IRegisterBackend() = default;

namespace {

class NodeRegisterBackend : public IRegisterBackend {
public:
    void AuthenticateInformation(const std::string& mobile,
                                 const std::string& platform,
                                 int simulated,
                                 qvEngine::IFeedbackObserver* observer) override {
        if (auto* http = Http()) {
            http->AuthenticateInformation(mobile, platform, simulated, observer);
        }
    }
    void VerifyMessage(const std::string& mobile,
                       const std::string& nickname,
                       const std::string& code,
                       const std::string& params,
                       const std::string& gender,
                       int avatar,
                       qvEngine::IFeedbackObserver* observer) override {
        if (auto* http = Http()) {
            http->VerifyMessage(mobile, nickname, code, params, gender, avatar, observer);
        }
    }
    void SetProfile(int avatar) override {
        if (auto* http = Http()) {
            http->SetProfile(avatar);
        }
    }
    int GetProfile() override {
        auto* http = Http();
        return http != nullptr ? http->GetProfile() : 0;
    }
    int GetRegisteredAccount(std::string* userName, std::string* password) override {
        auto* http = Http();
        return http != nullptr ? http->GetRegisteredAccount(userName, password) : 0;
    }

private:
    static qvHttpService* Http() { return qvGetNode<qvHttpService>(NODE_HTTP_SERVICE); }
};

}  // namespace

std::unique_ptr<IRegisterBackend> MakeNodeRegisterBackend() {
    return std::make_unique<NodeRegisterBackend>();
}

}  // namespace clientRegister
