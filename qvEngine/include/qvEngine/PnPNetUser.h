// A user of a link that a node opens on demand: the node holds weak references to its users and
// keeps the link open while one of them lives. Commands that need a particular link derive from it
// beside their command base.
#pragma once

#include "qvEngine/SafObj.h"

class IPnPNetUser : public virtual qvEngine::SafObj {
public:
    IPnPNetUser() = default;
    IPnPNetUser(const IPnPNetUser&) = default;
    IPnPNetUser& operator=(const IPnPNetUser&) = default;
    ~IPnPNetUser() override;

    // The link this user needed was closed. Nothing to do unless a user says so.
    virtual void OnLinkClosed() {}
};
