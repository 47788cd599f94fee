// The network node's lines in the event log.
#pragma once

#include <string>

#include "qvEngine/Log.h"

namespace qvNet::node_log {

inline void Log(const std::string& text) {
    qvEngine::CLog::instance()->Report("[Network] [" + text + "]");
}

}  // namespace qvNet::node_log
