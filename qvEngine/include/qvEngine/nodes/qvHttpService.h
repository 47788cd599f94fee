// Node interface of the admin-server HTTP module (node type 11).
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include "qvEngine/qvNode.h"

class qvHttpService : public qvNode {
public:
    ~qvHttpService() override;
};
