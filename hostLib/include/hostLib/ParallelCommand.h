// A set of commands sent together and followed as one.
//
// Members are added one by one (PushbackCmd) or as groups (PushbackGroupCmd) whose final command
// is held until every member of the group has ended (answered, timed out, withdrawn or not sent)
// and then released, so that a final command that collects the group's answers applies them in
// its destructor. BuildRequest builds the members; SendOut pushes and sends them all at once and
// keeps the parallel command alive in the manager until the last member has ended.
//
// Loading observers (ILoadingObserver) hear a progress notice {member's description, percent
// of members ended, 0} after each member ends and one final notice {"加载完成", 100, 1}.
#pragma once

#include <list>
#include <vector>

#include "hostLib/Command.h"

namespace hostLib {

inline constexpr const char kParallelDoneText[] = "加载完成";

class CParallelCommand : public ICommand, private ICommandOwner {
public:
    explicit CParallelCommand(int flag = 1);
    ~CParallelCommand() override;

    // A member of its own group without a final command.
    void PushbackCmd(ICommand* command);
    // One group; final (may be null) is released when every member of the group has ended.
    void PushbackGroupCmd(const std::vector<ICommand*>& commands, ICommand* final);
    void PushbackGroupCmd(const std::list<qvEngine::RefPtr<ICommand>>& commands, ICommand* final);

    // Never receives answers of its own.
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    // 1 when every member was sent; 2 when one was not (the others still run). Without a command
    // manager nothing is sent.
    ECMDRetCode SendOut() override;

    size_t MemberCount() const;
    size_t EndedCount() const { return ended_; }

private:
    struct Member {
        qvEngine::RefPtr<ICommand> command;
        bool ended = false;
    };
    struct Group {
        std::vector<Member> members;
        qvEngine::RefPtr<ICommand> final;
        size_t ended = 0;
    };

    void OnCommandEnded(ICommand* command, ECmdEnd how) override;
    void MemberEnded(Group& group, Member& member);
    void FinishIfDone();
    void ReportProgress(const std::string& text, int percent, int finished);

    std::vector<Group> groups_;
    size_t ended_ = 0;
    bool sending_ = false;
    bool done_ = false;
};

}  // namespace hostLib
