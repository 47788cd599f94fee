#include "fees/CommissionTmplCmds.h"

#include "TraderNodeOf.h"
#include "fees/TemplateRead.h"
#include "fees/TemplateWrite.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/qvCore.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

using node_access::Trader;

RefPtr<CommissionTmpl> CopyOf(const CommissionTmpl& source) {
    RefPtr<CommissionTmpl> copy = new CommissionTmpl;
    CopyCommissionTmpl(*copy, source);
    return copy;
}

constexpr char kMalformedList[] = "模板列表格式错误";

}  // namespace

int CQryCommissionTmplCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::SBasicFeedback feedback = FeedbackOf(kCode, read);
    qvTrader* trader = Trader();
    if (read.Passed() && !read.Data->isArray()) {
        feedback.result = 1;  // the store stays as it was
        feedback.text = kMalformedList;
    } else if (read.Passed() && trader != nullptr) {
        qvTrader::CommissionTmplMap fresh;
        qvTrader::CommissionTmplMap pending;  // not kept by this query
        ReadCommissionTemplates(*read.Data, fresh, pending);
        qvTrader::CommissionTmplMap& store = trader->GetCommissionTmpls();
        for (const auto& [id, kept] : store) {
            if (kept && kept->Uid > 0) {
                fresh[id] = kept;
            }
        }
        store.swap(fresh);
    }
    NotifyBasic(*this, feedback);
    return 2;
}

CCreateCommissionTmplCmd::CCreateCommissionTmplCmd(const CommissionTmpl& source)
    : CTemplateCmd(kCode, "创建手续费模板..."), template_(CopyOf(source)) {}

Json::Value CCreateCommissionTmplCmd::Body() const {
    Json::Value body(Json::arrayValue);
    body.append(template_->Name);
    body.append(template_->Desc);
    body.append(WriteCommissionDetails(template_->Details));
    return body;
}

int CCreateCommissionTmplCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::SBasicFeedback feedback = FeedbackOf(kCode, read);
    if (read.Passed()) {
        const int id = JsonRead::Int(*read.Data);
        template_->Id = id;
        if (qvTrader* trader = Trader()) {
            trader->GetCommissionTmpls()[id] = template_;
        }
        feedback.value = id;
    }
    NotifyBasic(*this, feedback);
    return 2;
}

CUpdateCommissionsTmplCmd::CUpdateCommissionsTmplCmd(int templateId, const CommissionTmpl& source)
    : CTemplateCmd(kCode, "更新手续费模板..."),
      template_id_(templateId),
      template_(CopyOf(source)) {}

Json::Value CUpdateCommissionsTmplCmd::Body() const {
    Json::Value body(Json::arrayValue);
    body.append(static_cast<Json::UInt>(template_id_));
    body.append(template_->Desc);
    body.append(template_->AutoMerge != 0 ? 1 : 0);
    body.append(WriteCommissionDetails(template_->Details));
    return body;
}

int CUpdateCommissionsTmplCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::SBasicFeedback feedback = FeedbackOf(kCode, read);
    feedback.value = template_id_;
    if (read.Passed()) {
        template_->Id = template_id_;
        if (qvTrader* trader = Trader()) {
            qvTrader::CommissionTmplMap& store = trader->GetCommissionTmpls();
            const auto it = store.find(template_id_);
            if (it != store.end() && it->second) {
                CommissionTmpl& stored = *it->second;
                stored.AutoMerge = template_->AutoMerge;
                stored.Desc = template_->Desc;
                if (stored.Immutable == 0) {
                    stored.Details = CopyCommissionDetails(template_->Details);
                }
            }
        }
    }
    NotifyBasic(*this, feedback);
    return 2;
}

Json::Value CDeleteCommissionsTmplCmd::Body() const {
    Json::Value body(Json::arrayValue);
    body.append(static_cast<Json::UInt>(template_id_));
    return body;
}

int CDeleteCommissionsTmplCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    if (read.Passed()) {
        if (qvTrader* trader = Trader()) {
            trader->GetCommissionTmpls().erase(template_id_);
        }
    }
    NotifyBasic(*this, FeedbackOf(kCode, read));
    return 2;
}

void CAppCommissionTmplCmd::UserTook(int user) {
    if (qvTrader* trader = Trader()) {
        NoteAppliedTemplate(trader->GetUserCommissions(), user, template_id_, ib_template_ids_);
    }
}

}  // namespace qvtrader
