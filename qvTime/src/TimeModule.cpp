// Plug-in entry points: the library registers its one server clock as node type 5.
#include "qvEngine/ModuleContract.h"
#include "qvEngine/qvCore.h"
#include "qvTime/CServerTime.h"

namespace {

CServerTime* g_serverTime = nullptr;

}  // namespace

QV_MODULE_ENTRY_POINTS

// The library is both linked by other modules and loaded by the registry, possibly under more than
// one name: a second install keeps the one clock already made.
void InstallModule() {
    qvCore* core = qvCore::Instance();
    if (core == nullptr || g_serverTime != nullptr) {
        return;
    }
    g_serverTime = new CServerTime;
    core->AddNode(NODE_TIME, g_serverTime);
}

void UnInstallModule() {
    if (g_serverTime == nullptr) {
        return;
    }
    if (qvCore* core = qvCore::Instance()) {
        core->RemoveNode(g_serverTime);
    }
    delete g_serverTime;
    g_serverTime = nullptr;
}
