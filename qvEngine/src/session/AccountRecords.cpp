// Out-of-line destructors of the account records, so that their type information lives once, in
// this library.
#include "qvEngine/session/ClientMsg.h"
#include "qvEngine/session/PendingUser.h"
#include "qvEngine/session/UserProfile.h"

SPendingUserInfo::~SPendingUserInfo() = default;
SPendingUserReturnInfo::~SPendingUserReturnInfo() = default;

namespace qvEngine {

SUeser::~SUeser() = default;
GameInfo::~GameInfo() = default;
MatchingParam::~MatchingParam() = default;
SClientMsg::~SClientMsg() = default;

}  // namespace qvEngine
