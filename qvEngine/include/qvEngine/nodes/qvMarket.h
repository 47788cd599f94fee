// Node interface of the market data module (node type 4).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvMarket : public qvNode {
public:
    ~qvMarket() override;
};
