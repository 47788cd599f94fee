#include "NetLink.h"

namespace qvNet {

INetLink::~INetLink() = default;

}  // namespace qvNet
