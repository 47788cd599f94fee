// Node interface of the trading-program service module (node type 8).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvScript : public qvNode {
public:
    ~qvScript() override;
};
