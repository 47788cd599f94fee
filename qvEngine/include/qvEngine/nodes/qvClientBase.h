// Node interface of the client-base module (node type 2).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include <string>

#include "qvEngine/qvNode.h"

class qvClientBase : public qvNode {
public:
    ~qvClientBase() override;

    // Version of the running program's file; false (version unchanged) on failure.
    virtual bool GetExeVersion(std::string* version) = 0;
    virtual int GetMemoryInfo(std::string* text) = 0;
    virtual int GetOSInfo(std::string* text) = 0;
    virtual bool GetCPUInfo(std::string* text) = 0;
    // 0 investor client; 1 and 2 staff clients.
    virtual int GetClientMode() = 0;
};
