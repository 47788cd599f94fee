// The session requests of the hub: the user permission (1002) that opens the web session and
// brings its token, the exit confirmation (1003), the behaviour-control rules (1008), the system
// notices (3003) and the hot instruments (3004). None has an observer: their answers go into the
// user configuration, the node's notice list and the node's trading rules. Failure answers are
// logged with their texts and change nothing; so does anything unreadable.
//
// 1002 and 1003 carry the log-in password in the query string because the hub takes it only so;
// nothing of a request, nor the token of an answer, is ever logged.
#pragma once

#include <json/value.h>

#include "HttpCommand.h"
#include "requests/HubFacts.h"
#include "session/SessionNode.h"

// The requests live no longer than the node: the node's sockets hold them, and the node deletes
// its sockets when it is released or destroyed.
class CSessionCommand : public IHttpCommand {
public:
    CSessionCommand(int requestCode, ISessionNode& node);
    ~CSessionCommand() override;

protected:
    ISessionNode& node_;
};

class CUserPermission : public CSessionCommand {
public:
    CUserPermission(ISessionNode& node, const SHubFacts& facts);
    // Stores the new permission record, then asks for the rules, the hot instruments and the
    // notices with its token.
    void ProcessFeedback(Json::Value& answer) override;
};

class CExitConfirmation : public CSessionCommand {
public:
    CExitConfirmation(ISessionNode& node, const SHubFacts& facts);
    void ProcessFeedback(Json::Value& answer) override;
};

class CTradeRuleOfBehaviorControl : public CSessionCommand {
public:
    CTradeRuleOfBehaviorControl(ISessionNode& node, const SHubFacts& facts);
    // Replaces the enabled flag and the details of the node's rules; the recorded stops stay.
    void ProcessFeedback(Json::Value& answer) override;
};

class CSystemNotice : public CSessionCommand {
public:
    CSystemNotice(ISessionNode& node, const SHubFacts& facts);
    // The answered notices merged with the stored ones of the log-in user, newest first, become
    // the node's list (nothing is written back).
    void ProcessFeedback(Json::Value& answer) override;
};

class CHotInstrument : public CSessionCommand {
public:
    CHotInstrument(ISessionNode& node, const SHubFacts& facts);
    void ProcessFeedback(Json::Value& answer) override;
};
