// Plug-in entry points: the module registers its trader node as node type 3.
#include "qvEngine/ModuleContract.h"
#include "qvTraderImpl.h"

QV_DEFINE_MODULE(qvTraderImpl, NODE_TRADER)
