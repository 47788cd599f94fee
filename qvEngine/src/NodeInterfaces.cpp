// Out-of-line destructors: each interface's vtable and type information live once, in this
// library, so that dynamic_cast works across modules.
#include "qvEngine/nodes/CNetSpeedTest.h"
#include "qvEngine/nodes/qvAdmin.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvScript.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/nodes/qvSuper.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvNode.h"

qvNode::~qvNode() = default;
qvNetwork::~qvNetwork() = default;
qvClientBase::~qvClientBase() = default;
qvTrader::~qvTrader() = default;
qvMarket::~qvMarket() = default;
qvTime::~qvTime() = default;
qvAdmin::~qvAdmin() = default;
qvScript::~qvScript() = default;
qvClientMisc::~qvClientMisc() = default;
qvStrategy::~qvStrategy() = default;
qvHttpService::~qvHttpService() = default;
qvSuper::~qvSuper() = default;
CNetSpeedTest::~CNetSpeedTest() = default;
