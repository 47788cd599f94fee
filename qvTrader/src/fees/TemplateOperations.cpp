// The trader node's commission and margin template operations: each sends one command of
// fees/CommissionTmplCmds.h or fees/MarginTmplCmds.h.
#include "fees/CommissionTmplCmds.h"
#include "fees/MarginTmplCmds.h"
#include "qvEngine/Log.h"
#include "qvTraderImpl.h"

namespace {

// A record that names no known operation, or no template to create or update, is not sent.
int RefuseOperation(const char* what) {
    qvEngine::CLog::instance()->Error("[Trader ] [%s: 操作无效或缺少模板, 未发送]", what);
    return CMD_RET_REFUSED;
}

}  // namespace

int qvTraderImpl::QueryCommissionTmpls(Observer* observer) {
    return Send(new qvtrader::CQryCommissionTmplCmd, observer);
}

// Returns what the send gave (1 when sent), so that a caller is never told a template operation
// went out when it did not.
int qvTraderImpl::OperateCommissionTmpl(const CommissionOperate* operation, Observer* observer) {
    if (operation == nullptr) {
        return RefuseOperation("手续费模板");
    }
    switch (operation->Operation) {
        case TEMPLATE_OP_CREATE:
            if (operation->Template) {
                return Send(new qvtrader::CCreateCommissionTmplCmd(*operation->Template), observer);
            }
            break;
        case TEMPLATE_OP_UPDATE:
            if (operation->Template) {
                // The record's template id names the template; without one, the template's own.
                const int id =
                    operation->TemplateId != 0 ? operation->TemplateId : operation->Template->Id;
                return Send(new qvtrader::CUpdateCommissionsTmplCmd(id, *operation->Template),
                            observer);
            }
            break;
        case TEMPLATE_OP_DELETE:
            return Send(new qvtrader::CDeleteCommissionsTmplCmd(operation->TemplateId), observer);
        default:
            break;
    }
    return RefuseOperation("手续费模板");
}

int qvTraderImpl::ApplyCommissionTmpl(int templateId,
                                      const std::vector<int>& ibTemplateIds,
                                      const std::set<int>& users,
                                      Observer* observer) {
    return Send(new qvtrader::CAppCommissionTmplCmd(templateId, ibTemplateIds, users), observer);
}

int qvTraderImpl::QueryCommissionChangeUsers(Observer* observer) {
    return Send(new qvtrader::CCommissionChangeUsersCmd, observer);
}

int qvTraderImpl::QueryMarginTmpls(Observer* observer) {
    return Send(new qvtrader::CQryMarginTmplCmd, observer);
}

int qvTraderImpl::OperateMarginTmpl(MarginOperate* operation, Observer* observer) {
    if (operation == nullptr || !qvtrader::COperateMarginTmplCmd::IsValid(*operation)) {
        return RefuseOperation("保证金模板");
    }
    return Send(new qvtrader::COperateMarginTmplCmd(*operation), observer);
}

int qvTraderImpl::ApplyMarginTmpl(int templateId,
                                  const std::vector<int>& ibTemplateIds,
                                  const std::set<int>& users,
                                  Observer* observer) {
    return Send(new qvtrader::CAppMarginTmplCmd(templateId, ibTemplateIds, users), observer);
}

int qvTraderImpl::QueryMarginChangeUsers(Observer* observer) {
    return Send(new qvtrader::CMarginChangeUsersCmd, observer);
}
