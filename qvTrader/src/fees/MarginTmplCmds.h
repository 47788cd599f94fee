// The margin template commands: the template list (2027), one operation command that creates
// (2022), updates (2023) or deletes (2026) a template, apply to users (2024) and the users whose
// margin rates changed (2165). A template handed to a command is copied; the caller's record is
// never changed.
#pragma once

#include "fees/TemplateApply.h"
#include "qvEngine/trade/RateRecords.h"
#include "qvEngine/trade/TraderTypes.h"

namespace qvtrader {

// The listed templates replace the margin template store whole; the user margin template store
// is not touched.
class CQryMarginTmplCmd : public CTemplateCmd {
public:
    static constexpr int kCode = 2027;
    CQryMarginTmplCmd() : CTemplateCmd(kCode, "获取保证金模板") {}
    int ProcessFeedback(Json::Value& answer) override;

protected:
    Json::Value Body() const override { return Json::Value(Json::arrayValue); }
};

// IBasicFeedbackObserver hears {code of the operation, result, text, template id, template name}:
// result 0 passed, 1 refused (10001) with the server's text, -1 for any other status.
class COperateMarginTmplCmd : public CTemplateCmd {
public:
    // Whether the record can be sent: a known operation, with a template to create or update.
    static bool IsValid(const MarginOperate& operation);
    static int CodeOf(int operation);

    explicit COperateMarginTmplCmd(const MarginOperate& operation);
    int ProcessFeedback(Json::Value& answer) override;

protected:
    Json::Value Body() const override;

private:
    int operation_;
    int template_id_;
    qvEngine::RefPtr<MarginTmpl> template_;  // null for a delete without one
};

// IFeedbackObserver hears a MarginApplyParam.
class CAppMarginTmplCmd : public CTemplateApplyCmd {
public:
    static constexpr int kCode = 2024;
    CAppMarginTmplCmd(int templateId,
                      const std::vector<int>& ibTemplateIds,
                      const std::set<int>& users)
        : CTemplateApplyCmd(kCode, "应用保证金", templateId, ibTemplateIds, users) {}

protected:
    qvEngine::RefPtr<TemplateApplyParam> NewResult() const override { return new MarginApplyParam; }
    void UserTook(int user) override;
    bool ListsReasonsOnRefusal() const override { return false; }
};

// IFeedbackObserver hears a MarginChangeParam.
class CMarginChangeUsersCmd : public CTemplateChangeUsersCmd {
public:
    static constexpr int kCode = 2165;
    CMarginChangeUsersCmd() : CTemplateChangeUsersCmd(kCode) {}

protected:
    qvEngine::RefPtr<TemplateChangeParam> NewResult() const override {
        return new MarginChangeParam;
    }
};

}  // namespace qvtrader
