// What installing the downloaded update came to.
#pragma once

namespace upgrader {

enum class InstallOutcome { kStarted, kNotInstalled };

}  // namespace upgrader
