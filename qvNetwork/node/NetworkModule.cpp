// Plug-in entry points: the module registers its one network node as node type 1.
#include "NetworkFacade.h"
#include "qvEngine/ModuleContract.h"
#include "qvEngine/qvCore.h"

namespace {

NetworkFacade* g_network = nullptr;

}  // namespace

QV_MODULE_ENTRY_POINTS

void InstallModule() {
    qvCore* core = qvCore::Instance();
    if (core == nullptr || g_network != nullptr) {
        return;
    }
    g_network = new NetworkFacade;
    core->AddNode(NODE_NETWORK, g_network);
}

void UnInstallModule() {
    if (g_network == nullptr) {
        return;
    }
    if (qvCore* core = qvCore::Instance()) {
        core->RemoveNode(g_network);
    }
    delete g_network;
    g_network = nullptr;
}
