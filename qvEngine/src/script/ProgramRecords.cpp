// Out-of-line members of the trading-program records, so that their type information lives once,
// in this library.
#include "qvEngine/script/ProgramRecords.h"

namespace qvEngine {

SPTrader::~SPTrader() = default;
SPTraderInstance::~SPTraderInstance() = default;

PTraderParam::PTraderParam(int code) : FeedbackParam(code, 0, std::string()) {}
PTraderParam::~PTraderParam() = default;
PTradersParam::PTradersParam(int code) : FeedbackParam(code, 0, std::string()) {}
PTradersParam::~PTradersParam() = default;
PTraderInstanceParam::PTraderInstanceParam(int code) : FeedbackParam(code, 0, std::string()) {}
PTraderInstanceParam::~PTraderInstanceParam() = default;
PTraderInstanceCodeParam::PTraderInstanceCodeParam(int code)
    : FeedbackParam(code, 0, std::string()) {}
PTraderInstanceCodeParam::~PTraderInstanceCodeParam() = default;
PTraderInstanceTradesParam::PTraderInstanceTradesParam(int code)
    : FeedbackParam(code, 0, std::string()) {}
PTraderInstanceTradesParam::~PTraderInstanceTradesParam() = default;
PTraderInstanceReportParam::PTraderInstanceReportParam(int code)
    : FeedbackParam(code, 0, std::string()) {}
PTraderInstanceReportParam::~PTraderInstanceReportParam() = default;
PTraderTempParam::PTraderTempParam(int code) : FeedbackParam(code, 0, std::string()) {}
PTraderTempParam::~PTraderTempParam() = default;
TradeTimeSpanParam::TradeTimeSpanParam(int code) : FeedbackParam(code, 0, std::string()) {}
TradeTimeSpanParam::~TradeTimeSpanParam() = default;

}  // namespace qvEngine
