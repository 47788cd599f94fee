// Test plug-in: a node registered as type 3 that is also an observer, so that a notification from
// another library reaches it through dynamic_cast.
#include "CallLog.h"
#include "qvEngine/ModuleContract.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/qvNode.h"

namespace {

class TestTrader : public qvNode, public qvEngine::IBasicStrObserver {
public:
    void Init() override { TestCallLog().push_back("init 3"); }
    void Release() override { TestCallLog().push_back("release 3"); }
    void Update(const std::string& text) override {
        TestCallLog().push_back("trader heard " + text);
    }
};

TestTrader* g_node = nullptr;

}  // namespace

QV_MODULE_ENTRY_POINTS

void InstallModule() {
    TestCallLog().push_back("install 3");
    g_node = new TestTrader;
    qvCore::Instance()->AddNode(NODE_TRADER, g_node);
}

void UnInstallModule() {
    TestCallLog().push_back("uninstall 3");
    qvCore::Instance()->RemoveNode(g_node);
    delete static_cast<qvNode*>(g_node);
    g_node = nullptr;
}
