// Plug-in entry points: the module registers its client-misc node as node type 9.
#include "ClientMiscImpl.h"
#include "qvEngine/ModuleContract.h"

QV_DEFINE_MODULE(ClientMiscImpl, NODE_CLIENT_MISC)
