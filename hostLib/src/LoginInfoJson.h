// The stored form of the log-in settings: a JSON object without the proxy password.
#pragma once

#include <json/json.h>

#include "qvEngine/session/ClientLoginInfo.h"

namespace hostLib {

Json::Value LoginInfoToJson(const qvEngine::ClientLoginInfo& info);
// Reads what the object holds; members missing or of the wrong type keep info's values, and
// entries of the lists and maps that do not fit are dropped.
void LoginInfoFromJson(const Json::Value& object, qvEngine::ClientLoginInfo& info);

}  // namespace hostLib
