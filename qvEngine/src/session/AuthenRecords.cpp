// Out-of-line destructor of the authentication result, so that its type information lives once,
// in this library.
#include "qvEngine/PnPNetUser.h"
#include "qvEngine/session/AuthenInfo.h"

SAuthenInfo::~SAuthenInfo() = default;

// TEMPORARY: defined with the network node's records once those are in.
IPnPNetUser::~IPnPNetUser() = default;
