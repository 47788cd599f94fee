// Node interface of the strategy module (node type 10).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvStrategy : public qvNode {
public:
    ~qvStrategy() override;
};
