// Results of the commission and margin template commands that report more than a basic feedback:
// the apply answers (which users failed, and why) and the lists of change users.
#pragma once

#include <map>
#include <set>
#include <string>

#include "qvEngine/session/FeedbackParam.h"

// Apply answer of a commission (2019) or margin (2024) template. Error 1 when the server refused
// the whole apply or at least one user; FailedUsers holds each refused user's reason, and Text the
// top-level reason or the last user's reason.
struct TemplateApplyParam : public FeedbackParam {
    std::map<int, std::string> FailedUsers;  // user id -> reason

    TemplateApplyParam();
    ~TemplateApplyParam() override;
};

struct CommissionApplyParam : public TemplateApplyParam {
    CommissionApplyParam();
    ~CommissionApplyParam() override;
};

struct MarginApplyParam : public TemplateApplyParam {
    MarginApplyParam();
    ~MarginApplyParam() override;
};

// The users whose commission (2169) or margin (2165) rates changed.
struct TemplateChangeParam : public FeedbackParam {
    std::set<int> Users;

    TemplateChangeParam();
    ~TemplateChangeParam() override;
};

struct CommissionChangeParam : public TemplateChangeParam {
    CommissionChangeParam();
    ~CommissionChangeParam() override;
};

struct MarginChangeParam : public TemplateChangeParam {
    MarginChangeParam();
    ~MarginChangeParam() override;
};
