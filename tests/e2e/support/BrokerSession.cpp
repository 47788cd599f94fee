#include "BrokerSession.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "LoopWait.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/json/JsonText.h"

namespace qvsim {

bool WriteDummyDeploySettings() {
    Json::Value settings(Json::objectValue);
    settings["rc4_key"] = kDummyRc4Key;
    settings["client_token"] = kDummyToken;
    return hostLib::WriteFileAtomically(hostLib::DeploySettingsPath(),
                                        qvEngine::JsonText::Write(settings), 0600);
}

int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    close(fd);
    return ntohs(addr.sin_port);
}

std::unique_ptr<CSimProcess> StartSim(const std::string& script,
                                      const std::vector<std::string>& args) {
    std::string error;
    std::unique_ptr<CSimProcess> sim = CSimProcess::Start(script, args, &error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

bool ModuleHost::Start(const std::vector<std::string>& modules, std::string* error) {
    scratch_ = (std::filesystem::temp_directory_path() / "e2e-modules-XXXXXX").string();
    if (mkdtemp(scratch_.data()) == nullptr) {
        *error = "no scratch folder";
        return false;
    }
    hostLib::CLocalDB::SetStorePath(scratch_ + "/local.db");
    core_ = std::make_unique<qvCore>();
    for (const std::string& module : modules) {
        if (core_->LoadqvModule(module) != 1) {
            *error = module + " did not load";
            return false;
        }
        modules_.push_back(module);
    }
    core_->InitNodes();
    return true;
}

void ModuleHost::Stop() {
    if (core_) {
        core_->ReleaseNodes();
        for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) {
            core_->UnLoadqvModule(*module);
        }
        core_.reset();
    }
    modules_.clear();
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    if (!scratch_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
}

LinkMessages::LinkMessages() {
    for (unsigned msg : {MSG_LINK_AUTH, MSG_LINK_TRADE, MSG_LINK_MARKET}) {
        qvEngine::MessageMgr::Instance()->Reg(this, msg);
    }
}

LinkMessages::~LinkMessages() {
    qvEngine::MessageMgr::Instance()->UnReg(this);
}

int LinkMessages::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    got.push_back({msg, wParam, lParam});
    return 1;
}

bool LinkMessages::Has(unsigned msg, uintptr_t wParam) const {
    return std::any_of(got.begin(), got.end(),
                       [&](const SMessage& m) { return m.Msg == msg && m.WParam == wParam; });
}

bool LinkMessages::WaitFor(unsigned msg, uintptr_t wParam) {
    return RunLoopUntil([&] { return Has(msg, wParam); });
}

}  // namespace qvsim
