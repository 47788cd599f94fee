#include "qvEngine/session/NodeLogs.h"

namespace qvEngine {

unsigned CMarketRecvID::m_MgrID = 0;

void CNodeLogMgr::AddNodeLog(const SNodeLog& log) {
    if (Logs.size() >= maxLogs_) {
        Logs.clear();
    }
    const unsigned number = static_cast<unsigned>(Logs.size()) + 1;
    Logs[number] = new SNodeLog(log);
}

int CNodeLogMgr::GetNodeLog(unsigned number, SNodeLog& log) const {
    auto it = Logs.find(number);
    if (it == Logs.end() || !it->second) {
        return 0;
    }
    log = *it->second;
    return 1;
}

void CNodeLogMgr::GetNodeLogSet(std::set<unsigned>& numbers) const {
    numbers.clear();
    for (const auto& entry : Logs) {
        numbers.insert(entry.first);
    }
}

void CNodeLogMgr::GetLogInf(const std::string& text,
                            size_t count,
                            std::list<RefPtr<SNodeLog>>& logs) const {
    logs.clear();
    for (const auto& entry : Logs) {
        if (logs.size() >= count) {
            break;
        }
        if (entry.second && entry.second->Key == text) {
            logs.push_back(entry.second);
        }
    }
}

int CNodeLogMgr::GetNodeLogin(const std::string& name, SNodeLogin& login) const {
    auto it = Logins.find(name);
    if (it == Logins.end()) {
        return 0;
    }
    login = it->second;
    return 1;
}

}  // namespace qvEngine
