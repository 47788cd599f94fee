// Administration records for the outside UI module: user facts, rights, risk groups and the staff
// member's ranges of users. They ask the administration node (type 6), which no module of this
// system registers; without it they answer from what they hold.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "qvEngine/Observer.h"
#include "qvEngine/RefObj.h"

namespace qvEngine {

struct BasicUserInfo : public RefObj {
    explicit BasicUserInfo(int id) : Id(id) {}
    BasicUserInfo(const BasicUserInfo&) = default;
    BasicUserInfo& operator=(const BasicUserInfo&) = default;
    ~BasicUserInfo() override;

    int IsSysUsr() const { return SysUsr; }
    int IsExUsr() const { return SysUsr == 0 ? 1 : 0; }
    int IsUserInfoQrying() const { return Querying; }
    // Marks the facts as being asked for and asks the administration node, when there is one.
    void QryUserInfo();

    int Id;
    std::string Text1;
    std::string Text2;
    std::string Text3;
    int Value1 = -1;
    int Value2 = -1;
    int Value3 = -1;
    int Value4 = 0;
    int64_t Value64 = 0;
    int SysUsr = 1;
    int Value5 = 0;
    int Querying = 0;
};

// One right as the administration node describes it.
struct SPowerUnit {
    unsigned Id = 0;
    std::string Name;
    int Value = 0;
};

struct SPowerInfo {
    using PowerMap = std::map<unsigned, SPowerUnit>;
    using PowerGroupMap = std::map<std::string, std::set<unsigned>>;

    void clear() {
        Powers.clear();
        PowerGroups.clear();
    }
    void SetPower(const PowerMap& powers) { Powers = powers; }
    void SetPowerGrp(const PowerGroupMap& groups) { PowerGroups = groups; }
    // 1 when the rights were asked for already; otherwise asks for them (the answer reaches the
    // observer later) and returns 0.
    int CanGet(IObserver* observer);
    // The rights held now; the first call asks for them.
    PowerMap& GetPower(IObserver* observer);
    PowerGroupMap& GetPowerGrp(IObserver* observer);

    PowerMap Powers;
    PowerGroupMap PowerGroups;
    int Asked = 0;

private:
    void AskOnce(IObserver* observer);
};

struct SRiskGroup : public RefObj {
    SRiskGroup() = default;
    SRiskGroup(const SRiskGroup&) = default;
    SRiskGroup& operator=(const SRiskGroup&) = default;
    ~SRiskGroup() override;

    // The group's users and those of its direct child groups that the administration node counts
    // as in range. Empty without the node.
    void GetInRangeUsr(std::set<unsigned>& users) const;

    int Id = 0;
    std::string Name;
    std::string Description;
    std::set<unsigned> ChildGroups;
    std::set<unsigned> Users;
};

struct SAdminAuthorityMgr : public RefObj {
    SAdminAuthorityMgr() = default;
    SAdminAuthorityMgr(const SAdminAuthorityMgr&) = default;
    SAdminAuthorityMgr& operator=(const SAdminAuthorityMgr&) = default;
    ~SAdminAuthorityMgr() override;

    // In client mode 2 the users of RangeUsers and of the RangeGroups that the administration node
    // counts as in range; in any other mode a copy of ModeUsers.
    void GetInRangeUsr(std::set<unsigned>& users) const;

    int Value1 = 0;
    std::string Texts[7];
    int Value2 = 0;
    std::set<unsigned> RangeUsers;
    std::set<unsigned> ModeUsers;
    std::set<unsigned> RangeGroups;
    std::set<unsigned> OtherSet;
};

}  // namespace qvEngine
