#include "MailSettings.h"

#include "hostLib/DeploySettings.h"

namespace faultmail {

SettingsResult LoadMailSettings(MailSettings& settings, const std::string& deployPath) {
    hostLib::SDeploySettings deploy;
    if (hostLib::LoadDeploySettings(deploy, nullptr, deployPath) != hostLib::DEPLOY_OK) {
        return SettingsResult::kNotConfigured;
    }
    const hostLib::SMailSetting& mail = deploy.Mail;
    settings.Server.Host = mail.Host;
    settings.Server.Port = mail.Port;
    settings.Server.User = mail.User;
    settings.Server.Password = mail.Password;
    settings.Server.Tls =
        mail.Tls == "smtps" ? mailKit::MailTls::kSmtps : mailKit::MailTls::kStartTls;
    settings.Server.CaFile = mail.CaFile;
    settings.SenderName = mail.User;
    settings.SenderAddress = mail.From;
    settings.Recipients = mail.To;
    if (settings.Server.Host.empty() || settings.SenderAddress.empty()) {
        return SettingsResult::kNotConfigured;
    }
    return SettingsResult::kOk;
}

}  // namespace faultmail
