#include "session/SessionCommands.h"

#include <string>
#include <utility>
#include <vector>

#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Log.h"
#include "session/SessionAnswers.h"

using qvEngine::RefPtr;
using session::EAnswer;

namespace {

constexpr char kVendor[] = "TRVK";  // the company code
constexpr int kNoticePage = 0;
constexpr int kNoticeRows = 20;

void LogFailure(const char* prefix, const std::string& text) {
    qvEngine::CLog::instance()->Error(std::string(prefix) + text);
}

// The keys that prove the log-in to the hub: user name, password, company code and access key.
void Credentials(Json::Value& request, const SHubFacts& facts) {
    request["username"] = facts.UserName;
    request["password"] = facts.Password;
    request["vendor"] = kVendor;
    request["vendor_key"] = facts.VendorKey;
}

}  // namespace

CSessionCommand::CSessionCommand(int requestCode, ISessionNode& node) : node_(node) {
    Request()["requestCode"] = requestCode;
}

CSessionCommand::~CSessionCommand() = default;

CUserPermission::CUserPermission(ISessionNode& node, const SHubFacts& facts)
    : CSessionCommand(1002, node) {
    Credentials(Request(), facts);
}

void CUserPermission::ProcessFeedback(Json::Value& answer) {
    hostLib::UserPermissionInfo info;
    std::string failure;
    switch (session::ReadUserPermission(answer, &info, &failure)) {
        case EAnswer::kFailed:
            LogFailure("[Web端] 获取用户权限失败", failure);
            return;
        case EAnswer::kNoToken:
            LogFailure("[Web端] 获取用户权限失败", ": 成功应答中没有令牌");
            return;
        case EAnswer::kIgnored:
            return;
        case EAnswer::kPassed:
            break;
    }
    hostLib::UsrCommonConfig::Instance()->SetWebUserPermission(std::move(info));
    // Each request is made now, so it carries the new token.
    node_.QueryTradeRuleOfBehaviorControl();
    node_.QueryHotInstrument();
    node_.QuerySystemNotice();
}

CExitConfirmation::CExitConfirmation(ISessionNode& node, const SHubFacts& facts)
    : CSessionCommand(1003, node) {
    Credentials(Request(), facts);
    Request()["token"] = facts.WebToken;
}

void CExitConfirmation::ProcessFeedback(Json::Value& answer) {
    std::string failure;
    if (session::ReadExitConfirmation(answer, &failure) == EAnswer::kFailed) {
        LogFailure("[HTTP] 程序退出请求异常", failure);
    }
}

CTradeRuleOfBehaviorControl::CTradeRuleOfBehaviorControl(ISessionNode& node, const SHubFacts& facts)
    : CSessionCommand(1008, node) {
    Request()["token"] = facts.WebToken;
}

void CTradeRuleOfBehaviorControl::ProcessFeedback(Json::Value& answer) {
    qvEngine::TradeRule rule;
    std::string failure;
    switch (session::ReadTradeRule(answer, &rule, &failure)) {
        case EAnswer::kFailed:
            LogFailure("[HTTP] 行为控制相关贸易规则获取失败", failure);
            return;
        case EAnswer::kIgnored:
        case EAnswer::kNoToken:
            return;
        case EAnswer::kPassed:
            break;
    }
    qvEngine::TradeRule& current = node_.GetTradeRule();
    current.Enabled = rule.Enabled;
    current.Details = std::move(rule.Details);
}

CSystemNotice::CSystemNotice(ISessionNode& node, const SHubFacts& facts)
    : CSessionCommand(3003, node) {
    Request()["token"] = facts.WebToken;
    Request()["pageNum"] = kNoticePage;
    Request()["rowCount"] = kNoticeRows;
}

void CSystemNotice::ProcessFeedback(Json::Value& answer) {
    std::vector<RefPtr<SysNotice>> notices;
    std::string failure;
    switch (session::ReadSystemNotices(answer, &notices, &failure)) {
        case EAnswer::kFailed:
            LogFailure("获取系统通知失败", failure);
            return;
        case EAnswer::kIgnored:
        case EAnswer::kNoToken:
            return;
        case EAnswer::kPassed:
            break;
    }
    std::vector<RefPtr<SysNotice>> stored;
    unsigned storedAt = 0;
    hostLib::CLocalDB::GetNotices(node_.Facts().UserName, stored, storedAt);
    session::MergeStoredNotices(notices, stored);
    node_.SetNotices(notices);
}

CHotInstrument::CHotInstrument(ISessionNode& node, const SHubFacts& facts)
    : CSessionCommand(3004, node) {
    Request()["token"] = facts.WebToken;
}

void CHotInstrument::ProcessFeedback(Json::Value& answer) {
    std::vector<std::string> codes;
    std::string failure;
    switch (session::ReadHotInstruments(answer, &codes, &failure)) {
        case EAnswer::kFailed:
            LogFailure("获取热门合约失败", failure);
            return;
        case EAnswer::kIgnored:
        case EAnswer::kNoToken:
            return;
        case EAnswer::kPassed:
            break;
    }
    hostLib::UsrCommonConfig* config = hostLib::UsrCommonConfig::Instance();
    for (const std::string& code : codes) {
        config->AddHotInstrument(code);
    }
}
