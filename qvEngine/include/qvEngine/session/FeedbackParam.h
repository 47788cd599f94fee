// Base records of every server-command result.
//
// FeedbackParam is what an answer handler hands to IFeedbackObserver::Update; each command adds its
// own fields in a derived record, and observers tell results apart by dynamic type and Code.
// MultiUserParam is the base of per-user batch results. It derives virtually from FeedbackParam, so
// a batch result may name both bases (struct CapitalParam : MultiUserParam, virtual FeedbackParam)
// or MultiUserParam alone and still carry a single FeedbackParam part.
#pragma once

#include <map>
#include <string>

#include "qvEngine/RefObj.h"

struct FeedbackParam : public virtual qvEngine::RefObj {
    FeedbackParam() = default;
    FeedbackParam(int code, int error, const std::string& text)
        : Code(code), Error(error), Text(text) {}
    ~FeedbackParam() override;

    int Code = 0;   // the command code
    int Error = 0;  // 0 success, 1 failure, 2 the final notice of a batch where a command says so
    std::string Text;  // the failure text
};

struct MultiUserParam : public virtual FeedbackParam {
    // Kind values.
    enum : int { KIND_ONE_ACCOUNT = 1, KIND_BATCH_SUMMARY = 2 };

    ~MultiUserParam() override;

    int Kind = KIND_ONE_ACCOUNT;
    int UserId = 0;
    std::map<int, std::string> UserErrors;  // user id -> failure text of each account that failed
};

// Parameter base that ISyncObserver::Update takes; nothing reads one of its own.
struct SBasicParam {
    SBasicParam() = default;
    SBasicParam(const SBasicParam&) = default;
    SBasicParam& operator=(const SBasicParam&) = default;
    virtual ~SBasicParam();
};

namespace qvEngine {
using ::FeedbackParam;
using ::MultiUserParam;
using ::SBasicParam;
}  // namespace qvEngine
