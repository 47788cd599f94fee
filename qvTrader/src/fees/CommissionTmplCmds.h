// The commission template commands: the template list (2016), create (2015), update (2017),
// delete (2018), apply to users (2019) and the users whose commission rates changed (2169).
// Answers change the trader node's commission template store (and, for an apply, the users'
// records); a template handed to a command is copied, and the caller's is never changed.
#pragma once

#include "fees/TemplateApply.h"
#include "qvEngine/trade/RateRecords.h"

namespace qvtrader {

// The templates the server lists replace the store, but for templates of a user (Uid above 0)
// that an earlier user-template query put there: those stay and win over listed ones of the same
// id.
class CQryCommissionTmplCmd : public CTemplateCmd {
public:
    static constexpr int kCode = 2016;
    CQryCommissionTmplCmd() : CTemplateCmd(kCode, "获取手续费模板...") {}
    int ProcessFeedback(Json::Value& answer) override;

protected:
    Json::Value Body() const override { return Json::Value(Json::arrayValue); }
};

// IBasicFeedbackObserver hears the new template's id as the value.
class CCreateCommissionTmplCmd : public CTemplateCmd {
public:
    static constexpr int kCode = 2015;
    explicit CCreateCommissionTmplCmd(const CommissionTmpl& source);
    int ProcessFeedback(Json::Value& answer) override;

protected:
    Json::Value Body() const override;

private:
    qvEngine::RefPtr<CommissionTmpl> template_;
};

// The stored template takes the description and the merge flag and, unless it is immutable, a
// copy of the details.
class CUpdateCommissionsTmplCmd : public CTemplateCmd {
public:
    static constexpr int kCode = 2017;
    CUpdateCommissionsTmplCmd(int templateId, const CommissionTmpl& source);
    int ProcessFeedback(Json::Value& answer) override;

protected:
    Json::Value Body() const override;

private:
    int template_id_;
    qvEngine::RefPtr<CommissionTmpl> template_;
};

class CDeleteCommissionsTmplCmd : public CTemplateCmd {
public:
    static constexpr int kCode = 2018;
    explicit CDeleteCommissionsTmplCmd(int templateId)
        : CTemplateCmd(kCode, "删除手续费模板..."), template_id_(templateId) {}
    int ProcessFeedback(Json::Value& answer) override;

protected:
    Json::Value Body() const override;

private:
    int template_id_;
};

// IFeedbackObserver hears a CommissionApplyParam.
class CAppCommissionTmplCmd : public CTemplateApplyCmd {
public:
    static constexpr int kCode = 2019;
    CAppCommissionTmplCmd(int templateId,
                          const std::vector<int>& ibTemplateIds,
                          const std::set<int>& users)
        : CTemplateApplyCmd(kCode, "应用手续费模板...", templateId, ibTemplateIds, users) {}

protected:
    qvEngine::RefPtr<TemplateApplyParam> NewResult() const override {
        return new CommissionApplyParam;
    }
    void UserTook(int user) override;
    bool ListsReasonsOnRefusal() const override { return true; }
};

// IFeedbackObserver hears a CommissionChangeParam.
class CCommissionChangeUsersCmd : public CTemplateChangeUsersCmd {
public:
    static constexpr int kCode = 2169;
    CCommissionChangeUsersCmd() : CTemplateChangeUsersCmd(kCode) {}

protected:
    qvEngine::RefPtr<TemplateChangeParam> NewResult() const override {
        return new CommissionChangeParam;
    }
};

}  // namespace qvtrader
