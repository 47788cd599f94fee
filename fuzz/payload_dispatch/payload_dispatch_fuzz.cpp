// Feeds arbitrary payloads to the command manager's feedback entry points: the first byte picks the
// entry point, the rest is the payload as a link would hand it over. Pending commands (some paging,
// some without identifiers) and overlapping push processors are kept in place, so that answers,
// pages, pushes and drops are all reached.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/HostLog.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace JsonRead = qvEngine::JsonRead;
namespace JsonText = qvEngine::JsonText;

namespace {

using namespace hostLib;

class FuzzCmd : public ICommand {
public:
    FuzzCmd(unsigned link, bool withIdentifier) : link_(link), with_identifier_(withIdentifier) {}
    int ProcessFeedback(Json::Value& answer) override {
        // Reads the answer the way command handlers do, through the tolerant readers.
        const Json::Value& result = JsonRead::At(answer, 2);
        const int status = JsonRead::Int(JsonRead::At(result, 0), 0);
        JsonRead::String(JsonRead::At(result, 1));
        return status == 10003 ? 1 : 2;
    }
    void BuildRequest() override {
        Json::Value request(Json::arrayValue);
        request.append(2012);
        request.append(with_identifier_ ? GuidValue(GetGUID()) : Json::Value(5));
        SetRequest(request);
    }
    std::string GetDescription() override { return "fuzz"; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override {
        msgType = 1;
        link = link_;
    }

private:
    unsigned link_;
    bool with_identifier_;
};

struct World {
    World() {
        SetLogSink([](bool, const std::string&) {});
        for (unsigned link = 1; link <= 6; ++link) {
            SetLinkSender(link, [](const char*, int, int) { return 1; });
        }
        mgr = std::make_unique<CommandMgr>();
        for (const OperandRegion region : {OperandRegion{10002, 10002}, OperandRegion{10000, 10006},
                                           OperandRegion{3000, 3003}}) {
            mgr->Reg4Processor(region, new FuzzCmd(CMD_LINK_TRADE, true));
        }
    }
    void Replenish() {
        while (mgr->PendingCount() < 6) {
            const unsigned link = 1 + static_cast<unsigned>(mgr->PendingCount());
            qvEngine::RefPtr<FuzzCmd> cmd = new FuzzCmd(link, link % 2 == 0);
            mgr->PushCommand(cmd.get());
            cmd->BuildRequest();
            cmd->SendOut();
        }
    }
    std::unique_ptr<CommandMgr> mgr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    world.Replenish();
    if (size == 0) {
        return 0;
    }
    const QVBuffer buffer{reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1)};
    switch (data[0] % 4) {
        case 0:
            CommandMgr::ProcessAuthenFeedBack(buffer);
            break;
        case 1:
            CommandMgr::ProcessCmdFeedBack(buffer);
            break;
        case 2:
            CommandMgr::ProcessMarketFeedBack(buffer);
            break;
        default:
            CommandMgr::ProcessMarketDownFeedBack(buffer);
            break;
    }
    return 0;
}
