// Plug-in entry points: the module registers its client-base node as node type 2.
#include "ClientBaseFacade.h"
#include "qvEngine/ModuleContract.h"

QV_DEFINE_MODULE(ClientBaseFacade, NODE_CLIENT_BASE)
