// The typed notification interfaces. Each derives virtually from IObserver; every notification in
// the system is a call of one of their Update operations (see ISubject::Notify).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "qvEngine/Observer.h"
#include "qvEngine/ObserverArgs.h"

// Records owned by the modules that fill them.
struct FeedbackParam;
struct SAuthenInfo;
struct SPendingUserReturnInfo;
struct RtnSubmit;
struct SMarketInfo;
struct SKLineData;
struct SKLineResult;
struct SBasicParam;

namespace qvEngine {

class IFeedbackObserver : public virtual IObserver {
public:
    ~IFeedbackObserver() override;
    virtual void Update(FeedbackParam* param) = 0;
    using IObserver::Update;
};

class IBasicFeedbackObserver : public virtual IObserver {
public:
    ~IBasicFeedbackObserver() override;
    virtual void Update(SBasicFeedback& feedback) = 0;
    using IObserver::Update;
};

class IBasicStrObserver : public virtual IObserver {
public:
    ~IBasicStrObserver() override;
    virtual void Update(const std::string& text) = 0;
    using IObserver::Update;
};

class IAuthenObserver : public virtual IObserver {
public:
    ~IAuthenObserver() override;
    virtual void Update(SAuthenInfo* info) = 0;
    using IObserver::Update;
};

class IAdminModify : public virtual IObserver {
public:
    ~IAdminModify() override;
    virtual void Update(bool ok, const std::string& text) = 0;
    using IObserver::Update;
};

class IUserDetailObserver : public virtual IObserver {
public:
    ~IUserDetailObserver() override;
    virtual void Update(SPendingUserReturnInfo* info) = 0;
    using IObserver::Update;
};

class ILoadingObserver : public virtual IObserver {
public:
    ~ILoadingObserver() override;
    virtual void Update(SLoadingInfo& info) = 0;
    using IObserver::Update;
};

class ITradeSyncObserver : public virtual IObserver {
public:
    ~ITradeSyncObserver() override;
    virtual void Update(unsigned long kinds, int account) = 0;
    using IObserver::Update;
};

class ITradeRtnObserver : public virtual ITradeSyncObserver {
public:
    ~ITradeRtnObserver() override;
    virtual void Update(RtnSubmit* rtn) = 0;
    void Update(unsigned long, int) override {}
    using IObserver::Update;
};

class IOrderLogObserver : public virtual ITradeSyncObserver {
public:
    ~IOrderLogObserver() override;
    virtual void Update(SOrderLog& log) = 0;
    void Update(unsigned long, int) override {}
    using IObserver::Update;
};

class IRealTimeMarketsObserver : public virtual IObserver {
public:
    ~IRealTimeMarketsObserver() override;
    virtual void Update(std::vector<RefPtr<SMarketInfo>>& markets);
    using IObserver::Update;
};

// Bars by code: 504 minute bars, 505 day bars.
class IKdataObserver : public virtual IObserver {
public:
    ~IKdataObserver() override;
    virtual void Update(std::vector<RefPtr<SKLineData>>& bars, int code) = 0;
    using IObserver::Update;
};

// Carries the key of the series it waits for; implemented by the market data module's K-line store.
class IKdataNotifyObserver : public virtual IObserver {
public:
    IKdataNotifyObserver() = default;
    IKdataNotifyObserver(const IKdataNotifyObserver&) = default;
    IKdataNotifyObserver& operator=(const IKdataNotifyObserver&) = default;
    ~IKdataNotifyObserver() override;
    virtual void Update(std::vector<RefPtr<SKLineData>>& bars, SKLineResult& result) = 0;
    using IObserver::Update;

    int Flags = 0;  // set by the implementer
    int Kind = 0;
    std::string Code;
    // Set by the market node before each IKdataObserver::Update of the same object: 1 when the
    // bars are those of a query that ended without its last answer (link lost, time-out, cap).
    int Failed = 0;
};

// Remembers the subjects it was added to, so that its destruction removes it from each of them.
// The set belongs to the object, not to its value: a copy starts with no subjects (it was added to
// none), and assignment keeps the target's own.
class IDownMarketObserver : public virtual IObserver {
public:
    IDownMarketObserver() = default;
    IDownMarketObserver(const IDownMarketObserver& other) : SafObj(other), IObserver(other) {}
    IDownMarketObserver& operator=(const IDownMarketObserver& other) {
        IObserver::operator=(other);
        return *this;
    }
    ~IDownMarketObserver() override;
    virtual void Update(SBasicFeedback& feedback) = 0;
    using IObserver::Update;

    void addSubject(ISubject* s);
    void delSubject(ISubject* s);

private:
    std::set<ISubject*> subjects_;
};

class ISyncObserver : public virtual IObserver {
public:
    ~ISyncObserver() override;
    virtual void Update(SyncObserverType type, SBasicParam* param);
    virtual void Update(SyncObserverType type, SBasicInfo& info);
    virtual void Update(SyncObserverType type, int value);
    virtual void Update(SyncObserverType type, std::vector<int>& values);
    virtual void Update(SyncObserverType type, const std::string& text);
    virtual void Update(SyncObserverType type);
    using IObserver::Update;
};

class IStrategyExecObserver : public virtual ISyncObserver {
public:
    ~IStrategyExecObserver() override;
    virtual void Update() = 0;
    using ISyncObserver::Update;
};

class IExPositionObserver : public virtual IObserver {
public:
    struct SExPositionInfo {};
    ~IExPositionObserver() override;
    virtual void Update(int account, std::vector<SExPositionInfo>& positions);
    virtual void Update(std::vector<SExPositionInfo>& positions);
    using IObserver::Update;
};

// Interfaces that nothing in the system implements or notifies.
#define QV_DECLARE_PLAIN_OBSERVER(Name)     \
    class Name : public virtual IObserver { \
    public:                                 \
        ~Name() override;                   \
        virtual void Update() = 0;          \
        using IObserver::Update;            \
    };
QV_DECLARE_PLAIN_OBSERVER(IBasicObserver)
QV_DECLARE_PLAIN_OBSERVER(IBasicFaildInfoObserver)
QV_DECLARE_PLAIN_OBSERVER(IMessageManagerObserver)
QV_DECLARE_PLAIN_OBSERVER(IQryBackUpsObserver)
QV_DECLARE_PLAIN_OBSERVER(IQueryProgressObserver)
QV_DECLARE_PLAIN_OBSERVER(IStrategyModObserver)
QV_DECLARE_PLAIN_OBSERVER(IExCaptialObserver)
QV_DECLARE_PLAIN_OBSERVER(IExOrderObserver)
QV_DECLARE_PLAIN_OBSERVER(IExTraderObserver)
QV_DECLARE_PLAIN_OBSERVER(IGenInsCodeObserver)
QV_DECLARE_PLAIN_OBSERVER(IImportInsInfoObserver)
QV_DECLARE_PLAIN_OBSERVER(IInsVarietiesAddObserver)
QV_DECLARE_PLAIN_OBSERVER(IInsVarietiesDelObserver)
QV_DECLARE_PLAIN_OBSERVER(IInsVarietiesListObserver)
#undef QV_DECLARE_PLAIN_OBSERVER

}  // namespace qvEngine
