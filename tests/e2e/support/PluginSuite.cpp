#include "PluginSuite.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hostLib/AtomicFile.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"

namespace qvsim {

CPluginSuite::CPluginSuite(std::vector<std::string> modules) : modules_(std::move(modules)) {}

CPluginSuite::~CPluginSuite() {
    Stop();
}

bool CPluginSuite::Start(const std::string& rc4Key, const std::string& token, std::string* error) {
    Json::Value settings(Json::objectValue);
    settings["rc4_key"] = rc4Key;
    settings["client_token"] = token;
    if (!hostLib::WriteFileAtomically(hostLib::DeploySettingsPath(),
                                      qvEngine::JsonText::Write(settings), 0600)) {
        *error = "cannot write the deployment settings";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "e2e-suite-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = "cannot make a scratch folder";
        return false;
    }
    folder_ = pattern;
    hostLib::CLocalDB::SetStorePath(folder_ + "/local.db");
    core_ = new qvCore;
    for (const std::string& module : modules_) {
        if (core_->LoadqvModule(module) != 1) {
            *error = "cannot load " + module;
            return false;
        }
    }
    core_->InitNodes();
    return true;
}

void CPluginSuite::Stop() {
    if (core_ != nullptr) {
        core_->ReleaseNodes();
        for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) {
            core_->UnLoadqvModule(*module);
        }
        delete core_;
        core_ = nullptr;
    }
    if (!folder_.empty()) {
        hostLib::CLocalDB::Close();
        hostLib::CLocalDB::SetStorePath("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        folder_.clear();
    }
}

std::string EventLogText() {
    std::ifstream in(qvEngine::CLog::instance()->Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace qvsim
