// A store of node logs for the UI module, and a numbering of market receivers.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

namespace qvEngine {

struct SNodeLog : public RefObj, public SBasicParam {
    SNodeLog() = default;
    SNodeLog(const SNodeLog&) = default;
    SNodeLog& operator=(const SNodeLog&) = default;
    ~SNodeLog() override;

    std::string Key;
    int Value1 = 0;
    int Value2 = 0;
    std::string Text;
};

struct SNodeLogin {
    int Value = 0;
};

class CNodeLogMgr {
public:
    // The store is emptied before it would grow past this many logs.
    static constexpr size_t kMaxLogs = 2000000;

    explicit CNodeLogMgr(size_t maxLogs = kMaxLogs) : maxLogs_(maxLogs) {}

    // Stores a copy of log under the next number (numbers run from 1).
    void AddNodeLog(const SNodeLog& log);
    int GetNodeLog(unsigned number, SNodeLog& log) const;
    void GetNodeLogSet(std::set<unsigned>& numbers) const;
    // The first count logs, in number order, whose key text equals text.
    void GetLogInf(const std::string& text, size_t count, std::list<RefPtr<SNodeLog>>& logs) const;
    void RemoveAll() { Logs.clear(); }

    int GetNodeLogin(const std::string& name, SNodeLogin& login) const;
    void SetNodeLogin(const std::string& name, const SNodeLogin& login) { Logins[name] = login; }

    int IsMarketSource(const std::string& text) const { return MarketSources.count(text) ? 1 : 0; }
    void UpMarketSource(const std::set<std::string>& sources) { MarketSources = sources; }

    std::map<unsigned, RefPtr<SNodeLog>> Logs;
    std::map<std::string, SNodeLogin> Logins;
    std::set<std::string> MarketSources;

private:
    size_t maxLogs_;
};

// Each receiver made gets the next number of the process, starting at 1.
class CMarketRecvID {
public:
    CMarketRecvID() : Id(++m_MgrID) {}
    CMarketRecvID(const CMarketRecvID&) = default;
    CMarketRecvID& operator=(const CMarketRecvID&) = default;

    unsigned GetID() const { return Id; }

    unsigned Id;
    static unsigned m_MgrID;
};

}  // namespace qvEngine
