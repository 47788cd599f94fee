#include "requests/HubFacts.h"

#include "hostLib/DeploySettings.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/ClientLoginInfo.h"

IHubFacts::~IHubFacts() = default;

SHubFacts NodeHubFacts::Current() const {
    SHubFacts facts;
    facts.WebToken = hostLib::UsrCommonConfig::Instance()->GetWenUserPermission().token;
    if (qvNetwork* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
        if (const SMandatoryInfo* info = network->GetMandatoryInfo()) {
            facts.InvestorId = info->InvestorId;
            facts.PublicIp = info->PublicIP;
            facts.UserName = info->UserName;
            facts.Password = info->Password;
        }
    }
    if (qvClientBase* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE)) {
        if (const qvEngine::ClientLoginInfo* info = base->GetClientLoginInfo()) {
            facts.AccountMode = info->Account.Mode;
        }
    }
    if (!keyRead_) {
        keyRead_ = true;
        hostLib::SDeploySettings settings;
        hostLib::LoadDeploySettings(settings);
        vendorKey_ =
            !settings.AdminAccessKey.empty() ? settings.AdminAccessKey : settings.ClientToken;
    }
    facts.VendorKey = vendorKey_;
    return facts;
}
