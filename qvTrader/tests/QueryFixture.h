// The trader node with the trading instruments on a fake market node, recording what goes out on
// the trade and the query links, and the results the queries hand their observers.
#pragma once

#include <string>
#include <vector>

#include "FeedbackRecorder.h"
#include "OrderFixture.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/trade/RateRecords.h"

namespace qvtrader::test {

class QueryFixture : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        hostLib::SetLinkSender(
            hostLib::CMD_LINK_QUERY, [this](const char* data, int length, int msgType) {
                std::string utf8;
                hostLib::CCodingConv::ToUTF8(hostLib::WireEncoding(),
                                             std::string(data, static_cast<size_t>(length)), utf8);
                SSent sent;
                sent.MsgType = msgType;
                EXPECT_TRUE(qvEngine::JsonText::Parse(utf8, &sent.Request));
                sent_.push_back(sent);
                return 1;
            });
    }
    void TearDown() override {
        hostLib::SetLinkSender(hostLib::CMD_LINK_QUERY, nullptr);
        OrderFixture::TearDown();
    }

    // Answers the last request sent with [status, data].
    unsigned AnswerLast(int status, const std::string& data) {
        return Answer(Sent().back().Request, "[" + std::to_string(status) + "," + data + "]");
    }

    // Gives the user a commission rate pair for a product, month and kind of deal.
    void SetCommission(int user,
                       const std::string& product,
                       int month,
                       int kind,
                       double perLot,
                       double byValue) {
        qvEngine::RefPtr<UserCommission>& rates = node_->GetUserCommissions()[user];
        if (!rates) {
            rates = new UserCommission;
            rates->RateTemplate = new CommissionTmpl;
        }
        CommissionUnits& units = rates->RateTemplate->Details[product];
        FindOrAddCommissionUnit(units, COMMISSION_COLUMN_PER_LOT)->Values[kind][month - 1] = perLot;
        FindOrAddCommissionUnit(units, COMMISSION_COLUMN_TURNOVER)->Values[kind][month - 1] =
            byValue;
    }

    FeedbackRecorder results_;
};

}  // namespace qvtrader::test
