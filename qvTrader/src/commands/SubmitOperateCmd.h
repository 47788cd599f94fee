// The command that carries one order or account operation to the trade gateway. It holds the
// operation's record until hostLib releases it.
//
// The requests of the kinds of operation (2001, 2044, 3001, 2203) and the handling of the
// gateway's answer arrive with order entry; until then the command writes no request, so sending
// it reports "not sent" and the gate withdraws it.
#pragma once

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/records/SSubmitInfo.h"

namespace qvtrader {

class CSubmitOperateCmd : public hostLib::ICommand {
public:
    explicit CSubmitOperateCmd(qvEngine::SSubmitInfo* info) : info_(info) {}

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return "报单，包括开仓、平仓、平昨仓"; }

    qvEngine::SSubmitInfo* Info() const { return info_.get(); }

private:
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info_;
};

}  // namespace qvtrader
