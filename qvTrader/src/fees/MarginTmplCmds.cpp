#include "fees/MarginTmplCmds.h"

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

// clang-format off
constexpr int kOperationCodes[] = {
    2022,  // TEMPLATE_OP_CREATE
    2023,  // TEMPLATE_OP_UPDATE
    2026,  // TEMPLATE_OP_DELETE
};
// clang-format on

// The entry of id in the store takes the description, the merge flag and, unless it is
// immutable, its own copy of the details.
void UpdateStored(qvTrader::MarginTmplMap& store, int id, const MarginTmpl& source) {
    const auto it = store.find(id);
    if (it == store.end() || !it->second) {
        return;
    }
    MarginTmpl& stored = *it->second;
    stored.AutoMerge = source.AutoMerge;
    stored.Desc = source.Desc;
    if (stored.Immutable == 0) {
        stored.Details = CopyMarginDetails(source.Details);
    }
}

}  // namespace

int CQryMarginTmplCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::SBasicFeedback feedback = FeedbackOf(kCode, read);
    qvTrader* trader = Trader();
    if (read.Passed() && !read.Data->isArray()) {
        feedback.result = 1;  // the store stays as it was
        feedback.text = "模板列表格式错误";
    } else if (read.Passed() && trader != nullptr) {
        qvTrader::MarginTmplMap& store = trader->GetMarginTmpls();
        qvTrader::MarginTmplMap pending;  // not kept by this query
        store.clear();
        ReadMarginTemplates(*read.Data, store, pending);
    }
    NotifyBasic(*this, feedback);
    return 2;
}

bool COperateMarginTmplCmd::IsValid(const MarginOperate& operation) {
    switch (operation.Operation) {
        case TEMPLATE_OP_CREATE:
        case TEMPLATE_OP_UPDATE:
            return static_cast<bool>(operation.Template);
        case TEMPLATE_OP_DELETE:
            return true;
        default:
            return false;
    }
}

int COperateMarginTmplCmd::CodeOf(int operation) {
    return operation >= TEMPLATE_OP_CREATE && operation <= TEMPLATE_OP_DELETE
               ? kOperationCodes[operation]
               : 0;
}

COperateMarginTmplCmd::COperateMarginTmplCmd(const MarginOperate& operation)
    : CTemplateCmd(CodeOf(operation.Operation), "创建、修改、删除保证金模板"),
      operation_(operation.Operation),
      template_id_(operation.TemplateId) {
    if (operation.Template) {
        template_ = new MarginTmpl;
        CopyMarginTmpl(*template_, *operation.Template);
    }
}

Json::Value COperateMarginTmplCmd::Body() const {
    Json::Value body(Json::arrayValue);
    switch (operation_) {
        case TEMPLATE_OP_CREATE:
            body.append(template_->Name);
            body.append(template_->Desc);
            body.append(WriteMarginDetails(template_->Details));
            break;
        case TEMPLATE_OP_UPDATE:
            body.append(static_cast<Json::UInt>(template_->Id));
            body.append(template_->Desc);
            body.append(template_->AutoMerge != 0 ? 1 : 0);
            body.append(WriteMarginDetails(template_->Details));
            break;
        default:
            body.append(static_cast<Json::UInt>(template_id_));
            break;
    }
    return body;
}

int COperateMarginTmplCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::SBasicFeedback feedback;
    feedback.code = Code();
    feedback.extra = template_ ? template_->Name : std::string();
    if (read.Status == kStatusFailure) {
        feedback.result = 1;
        feedback.text = read.Text();
    } else if (read.Status != kStatusSuccess) {
        feedback.result = -1;
    } else if (qvTrader* trader = Trader()) {
        switch (operation_) {
            case TEMPLATE_OP_CREATE: {
                const int id = JsonRead::Int(*read.Data);
                template_->Id = id;
                trader->GetMarginTmpls()[id] = template_;
                feedback.value = id;
                break;
            }
            case TEMPLATE_OP_UPDATE:
                UpdateStored(trader->GetMarginTmpls(), template_->Id, *template_);
                UpdateStored(trader->GetUserMarginTmpls(), template_->Id, *template_);
                feedback.value = template_->Id;
                break;
            default:
                trader->GetMarginTmpls().erase(template_id_);
                trader->GetUserMarginTmpls().erase(template_id_);
                feedback.value = template_id_;
                break;
        }
    }
    NotifyBasic(*this, feedback);
    return 2;
}

void CAppMarginTmplCmd::UserTook(int user) {
    if (qvTrader* trader = Trader()) {
        NoteAppliedTemplate(trader->GetUserMargins(), user, template_id_, ib_template_ids_);
    }
}

}  // namespace qvtrader
