// Plug-in entry points: the module registers its trading-program service node as node type 8.
#include "ScriptImpl.h"
#include "qvEngine/ModuleContract.h"

QV_DEFINE_MODULE(ScriptImpl, NODE_SCRIPT)
