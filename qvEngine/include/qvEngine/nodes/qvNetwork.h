// Node interface of the network module (node type 1).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/ServerList.h"
#include "qvEngine/qvNode.h"

class qvNetwork : public qvNode {
public:
    ~qvNetwork() override;

    // The node's server list, filled by the authentication answer.
    virtual SServerList* GetServerList() = 0;
};
