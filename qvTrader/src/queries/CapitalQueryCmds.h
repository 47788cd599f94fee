// The capital query (2012) and the capital-movement query (2104) of one account. Each turns its
// answer into a result record and tells its IFeedbackObserver observers once; neither writes the
// trader node's stores.
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/trade/FillAndMovementResults.h"
#include "qvEngine/trade/QueryResults.h"

namespace qvtrader {

// Fills a capital record from one object of a capital answer (the money rule for the amounts).
// Sets *baseCurrency when the object names a base currency.
void ReadCapital(const Json::Value& object, SCapitalParam& capital, int* baseCurrency);

class CQryCapitalCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 2012;

    // summary: the batch's summary, which a refusal also names under the user; may be null.
    explicit CQryCapitalCmd(int user, CapitalParam* summary = nullptr);
    ~CQryCapitalCmd() override;

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return description_; }

    int UserId() const { return user_; }

private:
    int user_;
    std::string description_;
    qvEngine::RefPtr<CapitalParam> summary_;
};

class CQryCapInOutCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 2104;

    // Times in seconds; when either is 0 both dates are sent empty.
    CQryCapInOutCmd(int user, unsigned fromTime, unsigned toTime);
    ~CQryCapInOutCmd() override;

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return "获取用户资金划入划出记录"; }

private:
    int user_;
    std::string from_;
    std::string to_;
};

}  // namespace qvtrader
