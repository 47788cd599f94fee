// The worker thread's conversation with the update server: the script step ('L', then 'U' or 'O'),
// the version step ('V', then 'N' or 'O', or the list of download places), each step's outcome
// sent to the hidden window.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "upgrader/CommandLine.h"
#include "upgrader/Settings.h"
#include "upgrader/UpdateLink.h"
#include "upgrader/UpdateState.h"
#include "upgrader/UpdateWindow.h"

namespace upgrader {

struct ConversationSetup {
    UpdateArgs Args;
    std::string DataFolder;  // without a trailing '/'
    UpdateSettings Settings;
    std::chrono::milliseconds ReplyWait = kDefaultReplyWait;
};

// The script files under the data folder.
std::string ScriptTempPath(const std::string& dataFolder);
std::string ScriptPath(const std::string& dataFolder);
// The installer of a base name under the data folder.
std::string InstallerPath(const std::string& dataFolder, const std::string& baseName);

// A base name the upgrader accepts: a plain file name (no '/' or '\\', not "." or "..", no control
// characters), at most 200 bytes.
bool IsPlainFileName(const std::string& name);

// The choice list of a 'V' text of several fields: entry 0 "本地下载" for the base name, then
// "网盘<i>" for each of the next nine fields that is an http:// or https:// address (others are
// dropped); fields beyond the ninth are ignored. False when the base name is no plain file name.
bool SplitChoices(const std::string& text,
                  std::string* baseName,
                  std::vector<std::string>* entries,
                  std::vector<std::string>* links);

class UpdateConversation {
public:
    UpdateConversation(ConversationSetup setup, UpdateState& state, IUpdateWindow& window);

    // Runs the whole conversation (the worker thread's body). After a list of download places the
    // connection stays open for DownloadChosen.
    void Run();
    // The installer's download once the user chose "本地下载" (the download thread's body), over
    // the connection Run left open; true when the installer is complete and verified.
    bool DownloadChosen();
    // Ends a wait of the conversation from another thread (the program is closing).
    void Interrupt() { link_.Socket().Interrupt(); }
    // Changes the wait for the server, also while a receive waits.
    void SetReplyWait(std::chrono::milliseconds wait) { link_.Socket().SetReplyWait(wait); }

private:
    void ScriptStep();
    void VersionStep();
    bool DownloadInstaller(const std::string& baseName, int64_t size);

    ConversationSetup setup_;
    UpdateState& state_;
    IUpdateWindow& window_;
    UpdateLink link_;
    std::string user_gbk_;
    bool failed_ = false;
    bool keep_link_ = false;  // a list of download places was offered
};

}  // namespace upgrader
