// Plug-in entry points: the module registers its market node as node type 4.
#include "MarketNode.h"
#include "qvEngine/ModuleContract.h"

QV_DEFINE_MODULE(qvMarketImpl, NODE_MARKET)
