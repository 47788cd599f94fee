#include "commands/SubmitOperateCmd.h"

namespace qvtrader {

void CSubmitOperateCmd::BuildRequest() {
    SetRequestText(std::string());
}

int CSubmitOperateCmd::ProcessFeedback(Json::Value&) {
    return 2;
}

}  // namespace qvtrader
