// The upgrader's own settings, read from the deployment settings file config/deploy.json under the
// data folder with the same checks as the client's: a regular file of this user, not a link, that
// neither group nor others may read or write.
//   "update_public_key"          the base64 form of the raw 32-byte Ed25519 public key that signs
//                                scripts and installers; without it nothing is replaced or offered
//   "update_installer_max_bytes" the largest installer the upgrader takes (default 1 GiB)
// deploy.json's "update_server" is not read here: the server comes on the command line.
#pragma once

#include <cstdint>
#include <string>

#include "upgrader/Signature.h"

namespace upgrader {

inline constexpr int64_t kDefaultInstallerCap = int64_t{1} << 30;
inline constexpr int64_t kScriptCap = int64_t{16} << 20;

struct UpdateSettings {
    bool HasKey = false;
    PublicKey Key{};
    int64_t InstallerCap = kDefaultInstallerCap;
};

enum class SettingsResult {
    kOk,
    kMissing,  // no file
    kTooOpen,  // a link, not a regular file of this user, or readable by others
    kInvalid,  // unreadable, not a JSON object, or a value of the wrong type or form
};

// Reads path; on any result but kOk the settings stay at their defaults (no key).
SettingsResult ReadUpdateSettings(const std::string& path, UpdateSettings* settings);

}  // namespace upgrader
