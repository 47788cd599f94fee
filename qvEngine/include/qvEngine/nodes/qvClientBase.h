// Node interface of the client-base module (node type 2).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvClientBase : public qvNode {
public:
    ~qvClientBase() override;
};
