// The client-misc node (node type 9): the user's profile, the tag names, the contest queries and
// the client messages. Main thread only.
#pragma once

#include "hostLib/Command.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/nodes/qvClientMisc.h"

class ClientMiscImpl : public qvClientMisc {
public:
    ClientMiscImpl();
    ~ClientMiscImpl() override;
    ClientMiscImpl(const ClientMiscImpl&) = delete;
    ClientMiscImpl& operator=(const ClientMiscImpl&) = delete;

    void Init() override;
    // Empties the client messages; the profile and the tag tables stay.
    void Release() override;
    qvEngine::SUeser* GetUserProfile() override;
    int QueryUserProfile(qvEngine::IFeedbackObserver* observer) override;
    int QueryProfileAndTags(qvEngine::IObserver* observer) override;
    int JoinMatch(int matchId, qvEngine::IFeedbackObserver* observer) override;
    int QueryMatching(qvEngine::IFeedbackObserver* observer) override;
    int QueryTag1Names(qvEngine::IFeedbackObserver* observer) override;
    int QueryTag2Names(qvEngine::IFeedbackObserver* observer) override;
    TagNames* GetTag1Names() override;
    TagNames* GetTag2Names() override;
    ClientMsgList* GetClientMsgList() override;

private:
    // Attaches the observer, pushes, builds and sends one command the caller made.
    static int Send(hostLib::ICommand* command, qvEngine::IFeedbackObserver* observer);

    qvEngine::RefPtr<qvEngine::SUeser> Profile;
    TagNames Tag1Names;
    TagNames Tag2Names;
    ClientMsgList ClientMsgs;
};
