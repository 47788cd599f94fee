// A process-wide list of events that test plug-ins append to and tests read.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& TestCallLog();
