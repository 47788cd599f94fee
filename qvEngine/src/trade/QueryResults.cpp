// Out-of-line members of the query result records (their type information lives once, here).
#include "qvEngine/trade/QueryResults.h"

CapitalParam::CapitalParam() = default;
CapitalParam::~CapitalParam() = default;

PositionParam::PositionParam() = default;
PositionParam::~PositionParam() = default;

SubmitParam::SubmitParam() = default;
SubmitParam::~SubmitParam() = default;
