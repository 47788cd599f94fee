// Out-of-line destructors and default bodies: each interface's vtable and type information live
// once, in this library, so that dynamic_cast finds an observer that lives in a plug-in.
#include "qvEngine/ObserverInterfaces.h"

namespace qvEngine {

IFeedbackObserver::~IFeedbackObserver() = default;
IBasicFeedbackObserver::~IBasicFeedbackObserver() = default;
IBasicStrObserver::~IBasicStrObserver() = default;
IAuthenObserver::~IAuthenObserver() = default;
IAdminModify::~IAdminModify() = default;
IUserDetailObserver::~IUserDetailObserver() = default;
ILoadingObserver::~ILoadingObserver() = default;
ITradeSyncObserver::~ITradeSyncObserver() = default;
ITradeRtnObserver::~ITradeRtnObserver() = default;
IOrderLogObserver::~IOrderLogObserver() = default;
IKdataObserver::~IKdataObserver() = default;
IKdataNotifyObserver::~IKdataNotifyObserver() = default;
IStrategyExecObserver::~IStrategyExecObserver() = default;

IRealTimeMarketsObserver::~IRealTimeMarketsObserver() = default;
void IRealTimeMarketsObserver::Update(std::vector<RefPtr<SMarketInfo>>&) {}

ISyncObserver::~ISyncObserver() = default;
void ISyncObserver::Update(SyncObserverType, SBasicParam*) {}
void ISyncObserver::Update(SyncObserverType, SBasicInfo&) {}
void ISyncObserver::Update(SyncObserverType, int) {}
void ISyncObserver::Update(SyncObserverType, std::vector<int>&) {}
void ISyncObserver::Update(SyncObserverType, const std::string&) {}
void ISyncObserver::Update(SyncObserverType) {}

IExPositionObserver::~IExPositionObserver() = default;
void IExPositionObserver::Update(int, std::vector<SExPositionInfo>&) {}
void IExPositionObserver::Update(std::vector<SExPositionInfo>&) {}

IDownMarketObserver::~IDownMarketObserver() {
    // Walk a copy: a subject may call delSubject on us while it drops the entry.
    const std::set<ISubject*> subjects = subjects_;
    for (ISubject* s : subjects) {
        s->delObserver(this);
    }
}

void IDownMarketObserver::addSubject(ISubject* s) {
    if (s != nullptr) {
        subjects_.insert(s);
    }
}

void IDownMarketObserver::delSubject(ISubject* s) {
    subjects_.erase(s);
}

IBasicObserver::~IBasicObserver() = default;
IBasicFaildInfoObserver::~IBasicFaildInfoObserver() = default;
IMessageManagerObserver::~IMessageManagerObserver() = default;
IQryBackUpsObserver::~IQryBackUpsObserver() = default;
IQueryProgressObserver::~IQueryProgressObserver() = default;
IStrategyModObserver::~IStrategyModObserver() = default;
IExCaptialObserver::~IExCaptialObserver() = default;
IExOrderObserver::~IExOrderObserver() = default;
IExTraderObserver::~IExTraderObserver() = default;
IGenInsCodeObserver::~IGenInsCodeObserver() = default;
IImportInsInfoObserver::~IImportInsInfoObserver() = default;
IInsVarietiesAddObserver::~IInsVarietiesAddObserver() = default;
IInsVarietiesDelObserver::~IInsVarietiesDelObserver() = default;
IInsVarietiesListObserver::~IInsVarietiesListObserver() = default;

}  // namespace qvEngine
