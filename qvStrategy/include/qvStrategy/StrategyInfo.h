// One strategy on the client (SStrategyInfo) and the map of strategies by server id
// (StrategyInfos).
#pragma once

#include <map>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvStrategy/StrategyParams.h"

namespace qvEngine {

// What a strategy's log line reports (SStrategyInfo::GetDebugString); any other value, 0 after a
// query included, gives the plain form.
enum EStrategyOperateType : int {
    SOT_CREATE = 1,
    SOT_LOCAL_DELETE = 2,
    SOT_MODIFY = 3,  // 3 to 5
    SOT_EXECUTE = 6,
};

struct SStrategyInfo : public RefObj {
    int Uid = -1;          // account (user id)
    int Sid = -1;          // server strategy id; the cache key
    int Type = -1;         // EStrategyType
    int Action = -1;       // server action code of the acting rule
    int ActionParam = -1;  // integer argument of the action; -1 for none
    int UsrDef = 1;        // 1 when the server reports the strategy as user-defined
    int Enable = 1;
    int Visible = 1;
    int Editable = 1;
    int Deleting = 0;  // 1 while a delete request for the strategy is under way
    RefPtr<StrategyParam> Param;

    SStrategyInfo() = default;
    SStrategyInfo(const SStrategyInfo&) = default;
    SStrategyInfo& operator=(const SStrategyInfo&) = default;
    ~SStrategyInfo() override;

    // Takes src's fields but Deleting, with an independent duplicate of its Param (null when src
    // has none). Nothing when src is null or this record.
    void Copy(const SStrategyInfo* src);
    // The same into dst, except that dst's UsrDef stays.
    void clone(SStrategyInfo* dst) const;
    // 1 when Editable and the kind is time, daily fixed, total equity, single position, system
    // trailing take-profit or minimum funds.
    int CanEditByAdm() const;
    // "[创建策略 止损 ...]", "[修改策略:12 止损 ...]", "[本地删除策略:12 止损 ]\n" ... by op
    // (EStrategyOperateType).
    std::string GetDebugString(int op) const;
};

// Strategies by Sid in ascending order; holds one reference to each record.
class StrategyInfos {
public:
    int GetCount() const { return static_cast<int>(items_.size()); }
    // The record at position i in id order; null when i is outside 0..count-1.
    SStrategyInfo* GetAt(int i) const;
    SStrategyInfo* GetStrategy(int sid) const;
    // Stores the record under its Sid in place of any other; null is ignored.
    void Add(SStrategyInfo* info);
    void Remove(int sid) { items_.erase(sid); }
    void Clear() { items_.clear(); }

    const std::map<int, RefPtr<SStrategyInfo>>& Items() const { return items_; }

private:
    std::map<int, RefPtr<SStrategyInfo>> items_;
};

}  // namespace qvEngine
