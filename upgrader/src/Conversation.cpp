#include "upgrader/Conversation.h"

#include <cstdio>

#include "upgrader/DataFolder.h"
#include "upgrader/Download.h"
#include "upgrader/Gbk.h"
#include "upgrader/Log.h"

namespace upgrader {
namespace {

constexpr size_t kMaxBaseName = 200;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool IsWebAddress(const std::string& link) {
    for (const char c : link) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ') {
            return false;
        }
    }
    return (StartsWithNoCase(link, "http://") && link.size() > 7) ||
           (StartsWithNoCase(link, "https://") && link.size() > 8);
}

std::string GbkOf(const std::string& utf8) {
    std::string gbk;
    return ToGbk(utf8, &gbk) ? gbk : std::string();
}

}  // namespace

std::string ScriptTempPath(const std::string& dataFolder) {
    return dataFolder + "/script/LuaScript.tmp";
}

std::string ScriptPath(const std::string& dataFolder) {
    return dataFolder + "/script/LuaScript.lua";
}

std::string InstallerPath(const std::string& dataFolder, const std::string& baseName) {
    return dataFolder + "/" + baseName + ".exe";
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > kMaxBaseName || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool SplitChoices(const std::string& text,
                  std::string* baseName,
                  std::vector<std::string>* entries,
                  std::vector<std::string>* links) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    if (!IsPlainFileName(fields[0])) {
        return false;
    }
    *baseName = fields[0];
    entries->assign(1, kLocalDownloadEntry);
    links->clear();
    for (size_t i = 1; i < fields.size() && i <= static_cast<size_t>(kMaxLinks); ++i) {
        if (!IsWebAddress(fields[i])) {
            Log("download place %zu dropped: not an http or https address", i);
            continue;
        }
        links->push_back(fields[i]);
        entries->push_back(kLinkEntryPrefix + std::to_string(links->size()));
    }
    return true;
}

UpdateConversation::UpdateConversation(ConversationSetup setup,
                                       UpdateState& state,
                                       IUpdateWindow& window)
    : setup_(std::move(setup)), state_(state), window_(window) {
    link_.Socket().SetReplyWait(setup_.ReplyWait);
    user_gbk_ = GbkOf(setup_.Args.User);
}

void UpdateConversation::Run() {
    if (!setup_.Settings.HasKey) {
        Log("no update_public_key in the deployment settings: nothing is updated");
        window_.Fail();
        return;
    }
    if (link_.Socket().ConnectServer(setup_.Args.Server, setup_.Args.Port) != 1) {
        Log("cannot connect to the update server");
        window_.Fail();
        return;
    }
    ScriptStep();
    if (!failed_) {
        VersionStep();
    }
    if (!keep_link_) {
        link_.Socket().Close();
    }
}

bool UpdateConversation::DownloadChosen() {
    std::string baseName;
    {
        std::lock_guard<std::mutex> lock(state_.ChoiceMutex);
        baseName = state_.InstallerName;
    }
    return DownloadInstaller(baseName, state_.InstallerSize);
}

void UpdateConversation::ScriptStep() {
    const ConversationSetup& s = setup_;
    if (link_.Send(BuildRequest('L', s.Args.Number, 0, GbkOf(s.Args.ScriptVersion), user_gbk_)) !=
        static_cast<int>(kRequestSize)) {
        return;
    }
    UpdateReply reply;
    if (!link_.ReadReply(&reply) || reply.Type != 'L') {
        return;
    }
    state_.ScriptSize = reply.Size;
    if (reply.Size == 0) {
        window_.ScriptReady();
        return;
    }
    if (reply.Size < 0 || reply.Text.empty()) {
        return;
    }
    if (reply.Size > kScriptCap) {
        Log("script of %d bytes refused: more than %lld", reply.Size,
            static_cast<long long>(kScriptCap));
        return;
    }
    if (!MakePrivateFolders(s.DataFolder + "/script")) {
        Log("no script folder");
        return;
    }
    DownloadSpec spec;
    spec.Letter = 'U';
    spec.Kind = SignedKind::kScript;
    spec.Number = s.Args.Number;
    spec.UserGbk = user_gbk_;
    spec.Path = ScriptTempPath(s.DataFolder);
    spec.Size = reply.Size;
    spec.Key = &s.Settings.Key;
    spec.RunningVersion = s.Args.ScriptVersion;
    spec.Queue = &state_.Queue;
    const DownloadResult result = Download(link_, spec);
    switch (result) {
        case DownloadResult::kComplete:
            // One rename replaces the script in use: a reader sees the old or the new one whole.
            if (std::rename(spec.Path.c_str(), ScriptPath(s.DataFolder).c_str()) != 0) {
                Log("cannot put the new script in place");
                return;
            }
            Log("script replaced");
            window_.ScriptReady();
            return;
        case DownloadResult::kNotOpened:
        case DownloadResult::kRefused:
            return;  // the connection is still in step: the version step follows
        default:
            failed_ = true;
            window_.Fail();
            return;
    }
}

void UpdateConversation::VersionStep() {
    const ConversationSetup& s = setup_;
    UpdateReply reply;
    if (link_.Send(BuildRequest('V', s.Args.Number, 0, GbkOf(s.Args.ClientVersion), user_gbk_)) !=
            static_cast<int>(kRequestSize) ||
        !link_.ReadReply(&reply) || reply.Type != 'V' || reply.Size <= 0 || reply.Text.empty()) {
        Log("no newer version");
        window_.Fail();
        return;
    }
    if (reply.Size > s.Settings.InstallerCap) {
        Log("installer of %d bytes refused: more than %lld", reply.Size,
            static_cast<long long>(s.Settings.InstallerCap));
        window_.Fail();
        return;
    }
    std::string text;
    std::string baseName;
    std::vector<std::string> entries;
    std::vector<std::string> links;
    if (!FromGbk(reply.Text, &text) || !SplitChoices(text, &baseName, &entries, &links)) {
        Log("installer name refused: no plain file name");
        window_.Fail();
        return;
    }
    state_.InstallerSize = reply.Size;
    {
        std::lock_guard<std::mutex> lock(state_.ChoiceMutex);
        state_.InstallerName = baseName;
        state_.Entries = entries;
        state_.Links = links;
    }
    if (text.find('|') != std::string::npos) {
        state_.EntryCount = static_cast<int>(entries.size());
        keep_link_ = true;
        window_.ShowList();
        return;
    }
    if (DownloadInstaller(baseName, reply.Size)) {
        window_.AskInstall();
    } else {
        window_.Fail();
    }
}

bool UpdateConversation::DownloadInstaller(const std::string& baseName, int64_t size) {
    DownloadSpec spec;
    spec.Letter = 'N';
    spec.Kind = SignedKind::kInstaller;
    spec.Number = setup_.Args.Number;
    spec.UserGbk = user_gbk_;
    spec.Path = InstallerPath(setup_.DataFolder, baseName);
    spec.Size = size;
    spec.Key = &setup_.Settings.Key;
    spec.RunningVersion = setup_.Args.ClientVersion;
    spec.OnDisk = &state_.InstallerOnDisk;
    spec.Queue = &state_.Queue;
    const DownloadResult result = Download(link_, spec);
    if (result != DownloadResult::kComplete) {
        Log("installer download: %s", DownloadResultName(result));
        return false;
    }
    link_.Socket().Close();
    state_.Finished = true;
    return true;
}

}  // namespace upgrader
