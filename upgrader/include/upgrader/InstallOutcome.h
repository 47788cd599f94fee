// What installing an update came to: the installer was started, or nothing was installed.
#pragma once

namespace upgrader {

enum class InstallOutcome { kStarted, kNotInstalled };

}  // namespace upgrader
