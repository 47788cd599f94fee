// printf into a std::string of exactly the length the text needs.
#pragma once

#include <string>

#include "qvEngine/Printf.h"

namespace qvstrategy {

std::string TextFormat(const char* format, ...) QV_PRINTF(1, 2);

}  // namespace qvstrategy
