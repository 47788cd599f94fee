// Keeps every result a command gives its feedback observers, in order.
#pragma once

#include <vector>

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

namespace qvtrader::test {

class FeedbackRecorder : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    using qvEngine::IFeedbackObserver::Update;

    template <typename Result>
    Result* Last(size_t back = 0) const {
        return got.size() > back ? dynamic_cast<Result*>(got[got.size() - 1 - back].get())
                                 : nullptr;
    }
    std::vector<qvEngine::RefPtr<FeedbackParam>> got;
};

}  // namespace qvtrader::test
