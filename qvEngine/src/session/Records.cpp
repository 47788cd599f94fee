// Out-of-line destructors of the session records, so that their type information lives once, in
// this library.
#include "qvEngine/session/AdminRecords.h"
#include "qvEngine/session/ClientLoginInfo.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/session/NodeLogs.h"
#include "qvEngine/session/SysNotice.h"

FeedbackParam::~FeedbackParam() = default;
MultiUserParam::~MultiUserParam() = default;
SBasicParam::~SBasicParam() = default;
SysNotice::~SysNotice() = default;

namespace qvEngine {

ClientLoginInfo::~ClientLoginInfo() = default;
ClientLoginInfo::Account::~Account() = default;
BasicUserInfo::~BasicUserInfo() = default;
SRiskGroup::~SRiskGroup() = default;
SAdminAuthorityMgr::~SAdminAuthorityMgr() = default;
SNodeLog::~SNodeLog() = default;

}  // namespace qvEngine
