// What the commission and margin template commands share: the basic feedback pattern, the apply
// command (a template given to a set of users; the answer names the users that took it and the
// ones the server refused, each with its reason) and the query of change users.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "commands/CommandAnswer.h"
#include "hostLib/Command.h"
#include "qvEngine/trade/TemplateResults.h"

namespace qvtrader {

// A command whose body is fixed at creation and whose observers hear an SBasicFeedback.
class CTemplateCmd : public hostLib::ICommand {
public:
    void BuildRequest() override;
    std::string GetDescription() override { return description_; }

protected:
    CTemplateCmd(int code, const char* description) : code_(code), description_(description) {}
    virtual Json::Value Body() const = 0;
    int Code() const { return code_; }

private:
    int code_;
    const char* description_;
};

class CTemplateApplyCmd : public hostLib::ICommand {
public:
    void BuildRequest() override;
    int ProcessFeedback(Json::Value& answer) override;
    std::string GetDescription() override { return description_; }
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

protected:
    CTemplateApplyCmd(int code,
                      const char* description,
                      int templateId,
                      const std::vector<int>& ibTemplateIds,
                      const std::set<int>& users)
        : template_id_(templateId),
          ib_template_ids_(ibTemplateIds),
          code_(code),
          description_(description),
          users_(users) {}

    // A new result record of the command's kind.
    virtual qvEngine::RefPtr<TemplateApplyParam> NewResult() const = 0;
    // The user took the template: its record (when the store holds one) names it.
    virtual void UserTook(int user) = 0;
    // Whether a refusal of the whole apply may carry [reason, [[user, reason] ...]].
    virtual bool ListsReasonsOnRefusal() const = 0;

    int template_id_;
    std::vector<int> ib_template_ids_;

private:
    int code_;
    const char* description_;
    std::set<int> users_;
};

class CTemplateChangeUsersCmd : public hostLib::ICommand {
public:
    void BuildRequest() override;
    int ProcessFeedback(Json::Value& answer) override;
    std::string GetDescription() override { return {}; }
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

protected:
    explicit CTemplateChangeUsersCmd(int code) : code_(code) {}
    virtual qvEngine::RefPtr<TemplateChangeParam> NewResult() const = 0;

private:
    int code_;
};

// The store's record of each user that took a template names the template and the IB templates.
template <typename UserMap>
void NoteAppliedTemplate(UserMap& users, int user, int templateId, const std::vector<int>& ibIds) {
    const auto it = users.find(user);
    if (it != users.end() && it->second) {
        it->second->TemplateId = templateId;
        it->second->IbTemplateIds = ibIds;
    }
}

}  // namespace qvtrader
