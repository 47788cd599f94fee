#include "qvStrategy/StrategyInfo.h"

#include <iterator>

#include "qvStrategy/StrategyTexts.h"

namespace qvEngine {

namespace {

// Every field Copy and clone carry but UsrDef (and never Deleting).
void CopyCommon(const SStrategyInfo& from, SStrategyInfo& to) {
    to.Uid = from.Uid;
    to.Sid = from.Sid;
    to.Type = from.Type;
    to.Enable = from.Enable;
    to.Visible = from.Visible;
    to.Editable = from.Editable;
    to.Action = from.Action;
    to.ActionParam = from.ActionParam;
    if (from.Param) {
        from.Param->Duplicate(to.Param);
    } else {
        to.Param.reset();
    }
}

}  // namespace

SStrategyInfo::~SStrategyInfo() = default;

void SStrategyInfo::Copy(const SStrategyInfo* src) {
    if (src == nullptr || src == this) {
        return;
    }
    CopyCommon(*src, *this);
    UsrDef = src->UsrDef;
}

void SStrategyInfo::clone(SStrategyInfo* dst) const {
    if (dst == nullptr || dst == this) {
        return;
    }
    CopyCommon(*this, *dst);
}

int SStrategyInfo::CanEditByAdm() const {
    if (Editable == 0) {
        return 0;
    }
    switch (Type) {
        case ST_TIME:
        case ST_DAILY_FIXED_EQUITY:
        case ST_EQUITY:
        case ST_POSITION_STOP_LOSS:
        case ST_SYS_TRACE_STOP_WIN:
        case ST_ABS_EQUITY:
            return 1;
        default:
            return 0;
    }
}

std::string SStrategyInfo::GetDebugString(int op) const {
    const std::string id = ":" + std::to_string(Sid);
    const std::string name = StrategyTypeName(Type);
    if (op == SOT_LOCAL_DELETE) {
        return "[本地删除策略" + id + " " + name + " ]\n";
    }
    const std::string desc = Param ? Param->Description(" ") : std::string();
    switch (op) {
        case SOT_CREATE:
            return "[创建策略 " + name + desc + "]";
        case SOT_MODIFY:
        case SOT_MODIFY + 1:
        case SOT_MODIFY + 2:
            return "[修改策略" + id + " " + name + desc + "]";
        case SOT_EXECUTE:
            return "[执行策略" + id + " " + name + desc + "]";
        default:
            return "[策略" + id + " " + name + desc + "]";
    }
}

SStrategyInfo* StrategyInfos::GetAt(int i) const {
    if (i < 0 || i >= GetCount()) {
        return nullptr;
    }
    return std::next(items_.begin(), i)->second.get();
}

SStrategyInfo* StrategyInfos::GetStrategy(int sid) const {
    const auto found = items_.find(sid);
    return found != items_.end() ? found->second.get() : nullptr;
}

void StrategyInfos::Add(SStrategyInfo* info) {
    if (info != nullptr) {
        items_[info->Sid] = info;
    }
}

}  // namespace qvEngine
