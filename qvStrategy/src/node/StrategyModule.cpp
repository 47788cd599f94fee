// Plug-in entry points: the module registers its strategy node as node type 10.
#include "StrategyImpl.h"
#include "qvEngine/ModuleContract.h"

QV_DEFINE_MODULE(StrategyImpl, NODE_STRATEGY)
