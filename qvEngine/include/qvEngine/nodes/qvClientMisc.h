// Node interface of the client-misc module (node type 9).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvClientMisc : public qvNode {
public:
    ~qvClientMisc() override;
};
