// One lot closed by an order or a fill.
#pragma once

#include <cstdint>
#include <string>

namespace qvEngine {

struct CContract {
    std::string ContractNo;  // contract number of the lot
    uint32_t Volume = 0;     // lots taken from it
};

}  // namespace qvEngine
