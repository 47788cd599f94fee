// The library's small services: the program's folder and version, event-log lines, the UI
// module's description and the reconnection switch.
#include "../nodes/Nodes.h"
#include "TradeKit/ModuleHost.h"
#include "qvEngine/Log.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/nodes/qvClientBase.h"

namespace tradeKit {
namespace {

UISetting& StoredUISetting() {
    static UISetting setting;
    return setting;
}

}  // namespace

const std::string& GetAppPath() {
    static const std::string path = qvEngine::ProgramFolder() + "/";
    return path;
}

const std::string& GetAppVersion() {
    static std::string version;
    if (version.empty()) {
        if (qvClientBase* base = ClientBaseNode("GetAppVersion")) {
            std::string read;
            if (base->GetExeVersion(&read)) {
                version = read;
            }
        }
    }
    return version;
}

void Log(const char* text) {
    if (text == nullptr) {
        qvEngine::CLog::instance()->Error("[TradeKit ] [Log: 空文本]");
        return;
    }
    qvEngine::CLog::instance()->Report(std::string(text));
}

const UISetting& GetUISetting() {
    return StoredUISetting();
}

void SetUISetting(const UISetting& setting) {
    UISetting& stored = StoredUISetting();
    if (&setting != &stored) {
        stored = setting;
    }
}

void SetAutoReconnect(int) {}

}  // namespace tradeKit
