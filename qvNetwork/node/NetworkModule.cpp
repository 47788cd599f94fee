// Plug-in entry points: the module registers its one network node as node type 1.
#include "NetworkFacade.h"
#include "qvEngine/ModuleContract.h"

QV_DEFINE_MODULE(NetworkFacade, NODE_NETWORK)
