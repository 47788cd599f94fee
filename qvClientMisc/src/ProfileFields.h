// The profile answer's keys and the SUeser fields they fill, declared once.
#pragma once

#include <json/value.h>

#include "qvEngine/session/UserProfile.h"

namespace clientmisc {

// Replaces every field the answer fills with the value of its key in data (an object); a key the
// answer lacks gives an empty text or 0. The fields nothing fills keep their values.
void ApplyProfile(const Json::Value& data, qvEngine::SUeser* profile);

}  // namespace clientmisc
