// The per-user configuration: the behaviour-control rules with the stops the trading library
// recorded, the hot instruments, and the web session's permission record.
//
// The file is config/users/<name>.json, <name> being the URL-coded name given to
// CLocalDB::SetUserConfigFileName (user name + "_" + UI key). Naming a file loads it; so do
// LoadUserConfig and a LoadTradeRule before anything was loaded. Stores write the whole file
// atomically (mode 0600), so a write cut short never replaces a good file.
//
// LoadTradeRule remembers the rule object it filled (the HTTP node's), and StoreUserConfig writes
// that object's state, stops included; Release forgets it, and so does UnbindTradeRule, which its
// owner calls before the object goes (a store afterwards writes the state it had then). Naming the
// first file of the process adds its stops to that object for instruments it has none of, and its
// hot instruments to those of the session. Naming another user's file later (a switch of user)
// starts from the defaults, reads that user's file and gives the remembered object that user's
// rule: nothing of the previous user carries over, into the session or into the new user's file.
//
// The permission record holds the web session's token: it lives in memory only and is never
// written to a file.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "qvEngine/session/TradeRule.h"

namespace hostLib {

struct UserPermissionInfo {
    std::string token;
    int trade_master_priv = 0;
    int notification_priv = 0;
    int hot_instrument_priv = 0;
    int pay_refund_priv = 0;
    int profile = -1;  // avatar index
    int gender = 0;    // 1 for "M"
    int password_changed = 0;
    int secured = 0;
    std::vector<int> question_id;
    int face_verification = 0;
    int minRefundCommission = -1;
    double refundRate = -1.0;
};

class UsrCommonConfig {
public:
    // Makes the instance when there is none.
    static void Init();
    // Deletes the instance (nothing is stored).
    static void Release();
    // The instance, made on first use.
    static UsrCommonConfig* Instance();
    // The instance when it exists, else null (nothing is made).
    static UsrCommonConfig* Existing();

    // Loads the named file (when one is named): 1 when a file was read, 0 otherwise.
    int LoadUserConfig();
    // Writes the named file: 1 when written, 0 without a name or on failure.
    int StoreUserConfig();
    // Fills rule from the configuration and remembers it for StoreUserConfig.
    void LoadTradeRule(qvEngine::TradeRule& rule);
    // The owner of rule lets it go (the HTTP node, as it is destroyed): when it is the remembered
    // object, its state is kept and later stores write that copy.
    void UnbindTradeRule(const qvEngine::TradeRule& rule);

    UserPermissionInfo GetWenUserPermission() const { return permission_; }
    void SetWebUserPermission(UserPermissionInfo info) { permission_ = std::move(info); }

    // Adds one instrument code (kept once, in order of arrival).
    void AddHotInstrument(const std::string& code);
    const std::vector<std::string>& GetHotInstruments() const { return hot_instruments_; }

    // Called by CLocalDB::SetUserConfigFileName.
    void UseFile(const std::string& name);
    std::string FilePath() const;

private:
    UsrCommonConfig() = default;

    bool ReadFile();

    std::string name_;
    bool loaded_ = false;
    qvEngine::TradeRule stored_rule_;
    qvEngine::TradeRule* bound_rule_ = nullptr;
    std::vector<std::string> hot_instruments_;
    Json::Value document_;  // keys of the file this version does not know survive a store
    UserPermissionInfo permission_;
};

}  // namespace hostLib
