// Base records of every server-command result.
//
// FeedbackParam is what an answer handler hands to IFeedbackObserver::Update; each command adds its
// own fields in a derived record. A command that ends without its answer (time-out, closed link)
// hands its observers a plain FeedbackParam {code, 1, reason} instead, so an observer never assumes
// the derived type: it asks for it with As<T>(), which gives null for any other record.
//
//   void Update(FeedbackParam* param) override {
//       if (SCapitalParam* capital = param->As<SCapitalParam>()) { ... the answer ... }
//       else if (param->Error != 0) { ... param->Text says why ... }
//   }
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

    // This record as the result type T, or null when it is not a T (a plain failure record).
    template <class T>
    T* As() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* As() const {
        return dynamic_cast<const T*>(this);
    }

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
