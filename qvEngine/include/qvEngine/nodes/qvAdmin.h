// Node interface of type 6. No module implements it.
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvAdmin : public qvNode {
public:
    ~qvAdmin() override;
};
