// Declared beside the node interfaces; no module implements it and no code calls it.
#pragma once

#include "qvEngine/qvNode.h"

class qvSuper : public qvNode {
public:
    ~qvSuper() override;
};
