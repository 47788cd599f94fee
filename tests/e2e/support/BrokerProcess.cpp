#include "BrokerProcess.h"

#include <stdlib.h>

#include <filesystem>

#include "SimProcess.h"
#include "qvEngine/json/JsonText.h"

namespace qvsim {

std::unique_ptr<CBrokerProcess> CBrokerProcess::Start(const std::string& clientRoot,
                                                      std::string* error,
                                                      const std::vector<std::string>& brokerArgs) {
    std::unique_ptr<CBrokerProcess> broker(new CBrokerProcess);
    std::string pattern = (std::filesystem::temp_directory_path() / "qvbroker-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = "cannot make the broker's folder";
        return nullptr;
    }
    broker->folder_ = pattern;
    broker->stderrPath_ = broker->folder_ + "/broker.stderr";
    std::vector<std::string> words = {SimFolder() + "/broker.py", "--dir", broker->folder_ + "/run",
                                      "--client-root", clientRoot};
    words.insert(words.end(), brokerArgs.begin(), brokerArgs.end());
    if (!SpawnPython(words, broker->stderrPath_, &broker->child_, error)) {
        return nullptr;
    }
    std::string ready;
    std::vector<std::string> serverLines;
    if (!ReadReadyLine(broker->child_, &ready, &serverLines, error) ||
        !broker->ReadServers(ready, error)) {
        *error += "\nbroker.py stderr:\n" + broker->Stderr();
        return nullptr;  // the destructor stops it
    }
    return broker;
}

bool CBrokerProcess::ReadServers(const std::string& readyLine, std::string* error) {
    const std::string path = readyLine.substr(readyLine.find(' ') + 1);
    Json::Value document;
    if (!qvEngine::JsonText::Parse(ReadWholeFile(path), &document) ||
        !document["servers"].isObject()) {
        *error = "unreadable server list " + path;
        return false;
    }
    const Json::Value& servers = document["servers"];
    for (const std::string& name : servers.getMemberNames()) {
        servers_[name] = servers[name];
    }
    const Json::Value& secrets = document["secrets"];
    for (const std::string& name :
         secrets.isObject() ? secrets.getMemberNames() : std::vector<std::string>()) {
        if (secrets[name].isString()) {
            secrets_[name] = secrets[name].asString();
        }
    }
    return true;
}

CBrokerProcess::~CBrokerProcess() {
    Stop();
}

void CBrokerProcess::Stop() {
    // The broker stops its servers one after the other before it ends.
    EndChild(child_, std::chrono::seconds(20));
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

int CBrokerProcess::Port(const std::string& server) const {
    auto found = servers_.find(server);
    if (found == servers_.end() || !found->second["port"].isInt()) {
        return 0;
    }
    return found->second["port"].asInt();
}

std::string CBrokerProcess::Address(const std::string& server) const {
    return "127.0.0.1:" + std::to_string(Port(server));
}

std::string CBrokerProcess::SecretFile(const std::string& name) const {
    auto found = secrets_.find(name);
    return found != secrets_.end() ? found->second : std::string();
}

std::string CBrokerProcess::RunFile(const std::string& name) const {
    return folder_ + "/run/" + name;
}

std::vector<Json::Value> CBrokerProcess::Records(const std::string& server,
                                                 const std::string& event) const {
    auto found = servers_.find(server);
    if (found == servers_.end() || !found->second["record"].isString()) {
        return {};
    }
    return ReadRecords(found->second["record"].asString(), event);
}

std::string CBrokerProcess::Stderr() const {
    return stderrPath_.empty() ? std::string() : ReadWholeFile(stderrPath_);
}

}  // namespace qvsim
