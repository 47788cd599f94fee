#include "TraderFixture.h"

#include <fstream>

#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonText.h"

namespace qvtrader::test {

void TraderFixture::SetUp() {
    hostLib::SetHeaderSource([] {
        return hostLib::SCmdHeader{kInvestorId, kSessionId, kSessionKey};
    });
    hostLib::SetLinkSender(
        hostLib::CMD_LINK_TRADE, [this](const char* data, int length, int msgType) {
            std::string utf8;
            EXPECT_TRUE(hostLib::CCodingConv::ToUTF8(
                hostLib::WireEncoding(), std::string(data, static_cast<size_t>(length)), utf8));
            SSent sent;
            sent.MsgType = msgType;
            sent.Wire.assign(data, static_cast<size_t>(length));
            EXPECT_TRUE(qvEngine::JsonText::Parse(utf8, &sent.Request)) << utf8;
            if (send_result_ == 1) {
                sent_.push_back(sent);
            }
            if (on_send_) {
                on_send_();
            }
            return send_result_;
        });
    core_ = std::make_unique<qvCore>();
    manager_ = std::make_unique<hostLib::CommandMgr>();
    node_ = std::make_unique<qvTraderImpl>();
    core_->AddNode(NODE_TRADER, node_.get());
    core_->InitNodes();
}

void TraderFixture::TearDown() {
    core_->RemoveNode(node_.get());
    manager_.reset();
    node_.reset();
    core_.reset();
    hostLib::CParallelCommunicate::Release();
    hostLib::SetLinkSender(hostLib::CMD_LINK_TRADE, nullptr);
    hostLib::SetHeaderSource(nullptr);
}

std::string TraderFixture::LastSubmitLogLine() {
    std::ifstream in(qvEngine::CSubmitLog::instance()->Path());
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        last = line;
    }
    return last.size() > 10 ? last.substr(10) : last;
}

unsigned TraderFixture::Answer(const Json::Value& request, const std::string& r) {
    const std::string text = "[" + qvEngine::JsonText::Write(request[0]) + "," +
                             qvEngine::JsonText::Write(request[1]) + "," + r + "]";
    std::string wire;
    EXPECT_TRUE(hostLib::CCodingConv::FromUTF8(hostLib::WireEncoding(), text, wire));
    return hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_CMD, wire.data(),
                                                     static_cast<int>(wire.size()));
}

}  // namespace qvtrader::test
