// Node interface of the client-misc module (node type 9): the logged-in user's profile, the tag
// names, the running contests and the client messages the server pushes. Every operation runs on
// the main thread. The query operations return the sending code (ECMDRetCode); their answers reach
// the observer as result records (FeedbackParam, MatchingParam for the contests).
#pragma once

#include <list>
#include <map>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/qvNode.h"
#include "qvEngine/session/ClientMsg.h"
#include "qvEngine/session/UserProfile.h"

namespace qvEngine {
class IFeedbackObserver;
class IObserver;
}  // namespace qvEngine

class qvClientMisc : public qvNode {
public:
    using TagNames = std::map<int, std::string>;  // tag id -> name
    using ClientMsgList = std::list<qvEngine::RefPtr<qvEngine::SClientMsg>>;

    ~qvClientMisc() override;

    // The profile, made empty on first use; never null. Callers read or change it in place and
    // do not release it.
    virtual qvEngine::SUeser* GetUserProfile() = 0;
    // Profile query (2042): a passed answer fills the profile.
    virtual int QueryUserProfile(qvEngine::IFeedbackObserver* observer) = 0;
    // The profile and both tag-name queries sent as one group; the observer hears the group's
    // progress and end as loading notices (ILoadingObserver), so any observer kind is taken.
    virtual int QueryProfileAndTags(qvEngine::IObserver* observer) = 0;
    // Signs the user up for a contest (2138).
    virtual int JoinMatch(int matchId, qvEngine::IFeedbackObserver* observer) = 0;
    // The running contests (2052), handed to the observer in a MatchingParam and not kept.
    virtual int QueryMatching(qvEngine::IFeedbackObserver* observer) = 0;
    // Tag-name queries (2032) of the kinds "tag_1" and "tag_2"; passed answers fill the tables.
    virtual int QueryTag1Names(qvEngine::IFeedbackObserver* observer) = 0;
    virtual int QueryTag2Names(qvEngine::IFeedbackObserver* observer) = 0;
    virtual TagNames* GetTag1Names() = 0;
    virtual TagNames* GetTag2Names() = 0;
    // Client messages in arrival order; the trading-program service module appends them. Emptied
    // when the node stops.
    virtual ClientMsgList* GetClientMsgList() = 0;
};
