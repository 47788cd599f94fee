#include "qvStrategy/StrategyResults.h"

namespace qvEngine {

NewStrategyParam::~NewStrategyParam() = default;
DelStrategyParam::~DelStrategyParam() = default;
QryStrategyParam::~QryStrategyParam() = default;
StrategyAlertParam::~StrategyAlertParam() = default;

}  // namespace qvEngine
