// The log-in the trading library runs before anything else: the authentication (1001) at the
// account server named by the "Trade" entry of the log-in settings, the trade link to the first
// trade server of its answer, and the gateway authentication (9) there. Loaded client-base,
// network and trader plug-ins are assumed; every step that fails is a fatal test failure, so call
// it inside ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <string>

#include "BrokerSession.h"
#include "SimProcess.h"

namespace qvsim {

// Points the "Trade" entry of the log-in settings at the authentication server.
void UseAuthServer(const CSimProcess& auth);

// The gateway authentication on the trade link that is up.
void AuthenticateGateway(const CSimProcess& gateway);

// The authentication at the account server and the trade link to the gateway its answer names
// (seen in links), without the gateway authentication.
void LogInAndConnectTrade(const CSimProcess& auth,
                          const CSimProcess& gateway,
                          const std::string& user,
                          const std::string& password,
                          LinkMessages& links);

void LogInThroughGateway(const CSimProcess& auth,
                         const CSimProcess& gateway,
                         const std::string& user,
                         const std::string& password);

}  // namespace qvsim
