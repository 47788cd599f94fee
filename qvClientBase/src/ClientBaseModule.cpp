// Plug-in entry points: the module registers its client-base node as node type 2.
#include "ClientBaseFacade.h"
#include "qvEngine/ModuleContract.h"
#include "qvEngine/qvCore.h"

namespace {

ClientBaseFacade* g_clientBase = nullptr;

}  // namespace

QV_MODULE_ENTRY_POINTS

void InstallModule() {
    qvCore* core = qvCore::Instance();
    if (core == nullptr || g_clientBase != nullptr) {
        return;
    }
    g_clientBase = new ClientBaseFacade;
    core->AddNode(NODE_CLIENT_BASE, g_clientBase);
}

void UnInstallModule() {
    if (g_clientBase == nullptr) {
        return;
    }
    if (qvCore* core = qvCore::Instance()) {
        core->RemoveNode(g_clientBase);
    }
    delete g_clientBase;
    g_clientBase = nullptr;
}
