#include "hostLib/DealInfo.h"

SDealInfo::~SDealInfo() = default;
