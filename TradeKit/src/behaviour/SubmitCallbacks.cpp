#include "SubmitCallbacks.h"

namespace tradeKit {
namespace {

bool CheckSubmitByTradeRule(qvEngine::SSubmitInfo*) {
    return true;
}

void RecordSubmitStops(qvEngine::SSubmitInfo*) {}

}  // namespace

const SSubmitCallbacks& LibrarySubmitCallbacks() {
    static const SSubmitCallbacks callbacks{&CheckSubmitByTradeRule, &RecordSubmitStops};
    return callbacks;
}

}  // namespace tradeKit
