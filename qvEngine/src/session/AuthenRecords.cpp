// Out-of-line destructor of the authentication result, so that its type information lives once,
// in this library.
#include "qvEngine/session/AuthenInfo.h"

SAuthenInfo::~SAuthenInfo() = default;
