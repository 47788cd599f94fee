// The local store: log-in settings, the UI-module list, the user-configuration file name, tick
// history and system notices, in one SQLite file (config/local.db, mode 0600). Every statement
// binds its values; nothing is spliced into SQL text.
//
// The proxy password never enters the database: it is kept in proxy.secret beside it (mode 0600).
// No trading password is stored anywhere.
//
// All functions return 1 on success and 0 on failure (reported to the log); they run on the main
// thread.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "hostLib/DealInfo.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/ClientLoginInfo.h"
#include "qvEngine/session/SysNotice.h"

namespace hostLib {

// One UI module the client may load.
struct UIDescription {
    std::string Key;
    std::string Name;
    std::string DllPath;
    std::string Extra;
};

class CLocalDB {
public:
    // The database file; an empty path restores qvEngine::CDir().ConfigDir + "/local.db". Closes
    // the open one.
    static void SetStorePath(const std::string& path);
    static std::string StorePath();
    static void Close();

    // Fills info from the stored investor (admin) settings: 1 when some were stored, else 0 and
    // info unchanged. AutoUpdate comes from its own entry.
    static int GetClientLoginInfo(qvEngine::ClientLoginInfo& info);
    static int StoreClientLoginInfo(qvEngine::ClientLoginInfo& info);
    static int GetAdminClientLoginInfo(qvEngine::ClientLoginInfo& info);
    static int StoreAdminClientLoginInfo(qvEngine::ClientLoginInfo& info);
    static int StoreAutoUpdate(int autoUpdate);

    // The UI modules in list order; a new store lists the "NormalUI" module.
    static int GetUIInfo(std::vector<UIDescription>& list);

    // Names the user-configuration file (user name + "_" + UI key); the user configuration loads
    // it.
    static int SetUserConfigFileName(const std::string& name);
    static std::string GetUserConfigFileName();

    // Adds deals of an instrument; each is kept under its trading day.
    static int StoreDealMarketData(const std::string& code,
                                   const std::vector<qvEngine::RefPtr<SDealInfo>>& deals);
    // stored receives the candidate days of which the store holds deals of the instrument.
    static int HasDealMarketData(const std::string& code,
                                 const std::set<unsigned long>& candidates,
                                 std::set<unsigned long>& stored);
    // Reads stored deals of one instrument and day, in time order.
    static int GetDealMarketData(const std::string& code,
                                 unsigned long day,
                                 std::vector<qvEngine::RefPtr<SDealInfo>>& deals);

    // Replaces the user's stored notices; storedAt is the server's base time of the storing.
    static int StoreNotices(const std::string& user,
                            const std::vector<qvEngine::RefPtr<SysNotice>>& notices,
                            unsigned storedAt);
    // The user's stored notices in store order; storedAt gets the time given when they were stored
    // (0 when none were).
    static int GetNotices(const std::string& user,
                          std::vector<qvEngine::RefPtr<SysNotice>>& notices,
                          unsigned& storedAt);
};

}  // namespace hostLib
