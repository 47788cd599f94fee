// Test plug-in: a node of type 5 whose Init notifies the type-3 node, living in another plug-in,
// through a subject of its own.
#include "CallLog.h"
#include "qvEngine/ModuleContract.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"

namespace {

class TestTime : public qvTime {
public:
    void Init() override {
        TestCallLog().push_back("init 5");
        auto* observer =
            dynamic_cast<qvEngine::IBasicStrObserver*>(qvCore::Instance()->GetNode(NODE_TRADER));
        subject_.addObserver(observer);
        subject_.Notify<qvEngine::IBasicStrObserver>(
            [](qvEngine::IBasicStrObserver& o) { o.Update("time"); });
    }
    void Release() override { TestCallLog().push_back("release 5"); }
    void SetServerTime(unsigned) override {}
    unsigned GetBaseTime() override { return 0; }
    unsigned GetServerTime() override { return 0; }
    int GetMilliseconds() override { return 0; }
    unsigned GetDayStart() override { return 0; }
    unsigned GetNextDayStart() override { return 0; }
    unsigned GetDayStartOf(unsigned) override { return 0; }
    unsigned GetDayEndOf(unsigned) override { return 0; }

private:
    qvEngine::ISubject subject_;
};

TestTime* g_node = nullptr;

}  // namespace

QV_MODULE_ENTRY_POINTS

void InstallModule() {
    g_node = new TestTime;
    qvCore::Instance()->AddNode(NODE_TIME, g_node);
}

void UnInstallModule() {
    qvCore::Instance()->RemoveNode(g_node);
    delete g_node;
    g_node = nullptr;
}
