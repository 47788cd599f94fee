#include "CallLog.h"

std::vector<std::string>& TestCallLog() {
    static std::vector<std::string> log;
    return log;
}
