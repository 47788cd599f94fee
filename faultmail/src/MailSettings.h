// The mail account of the problem report: the "mail" object of the deployment settings, with the
// values the program fixes itself (AUTH LOGIN, normal priority).
#pragma once

#include <string>

#include "mailKit/SmtpConnection.h"

namespace faultmail {

struct MailSettings {
    mailKit::MailServer Server;
    std::string SenderName;
    std::string SenderAddress;
    std::string Recipients;
};

enum class SettingsResult { kOk, kNotConfigured };

// Reads config/deploy.json of the data folder (hostLib's checks: a 0600 file of the user, no
// link). A missing, too open or unreadable file, or an empty server or sender, is kNotConfigured.
SettingsResult LoadMailSettings(MailSettings& settings, const std::string& deployPath = {});

}  // namespace faultmail
