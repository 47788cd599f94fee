// Out-of-line destructors of the records the network node shares with other modules.
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/PnPNetUser.h"

SMandatoryInfo::~SMandatoryInfo() = default;
IPnPNetUser::~IPnPNetUser() = default;
