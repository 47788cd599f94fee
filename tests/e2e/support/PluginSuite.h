// The plug-in modules of an end-to-end suite, loaded through a registry of their own and started in
// the trading library's order, beside deployment settings with dummy secrets and a local store in
// a scratch folder.
//
//   suite_ = new qvsim::CPluginSuite({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so"});
//   std::string error;
//   ASSERT_TRUE(suite_->Start(kRc4Key, kToken, &error)) << error;
//   ... qvGetNode<qvClientBase>(NODE_CLIENT_BASE) ...
//   delete suite_;  // stops the nodes, unloads the modules, removes the folder
#pragma once

#include <string>
#include <vector>

class qvCore;

namespace qvsim {

class CPluginSuite {
public:
    explicit CPluginSuite(std::vector<std::string> modules);
    // Stop().
    ~CPluginSuite();
    CPluginSuite(const CPluginSuite&) = delete;
    CPluginSuite& operator=(const CPluginSuite&) = delete;

    // Writes the deployment settings {rc4_key, client_token}, makes the scratch folder and the
    // local store in it, loads every module and starts the nodes. False with the reason.
    bool Start(const std::string& rc4Key, const std::string& token, std::string* error);
    // Stops the nodes, unloads the modules in reverse order, closes the store, removes the folder.
    void Stop();

    // The scratch folder (files the suite hands to simulators go there).
    const std::string& Folder() const { return folder_; }

private:
    std::vector<std::string> modules_;
    std::string folder_;
    qvCore* core_ = nullptr;
};

// The event log of today, as written so far.
std::string EventLogText();

}  // namespace qvsim
