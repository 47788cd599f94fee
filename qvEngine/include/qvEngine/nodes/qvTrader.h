// Node interface of the trading module (node type 3).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvTrader : public qvNode {
public:
    ~qvTrader() override;
};
