// Plug-in entry points: the library registers its one server clock as node type 5. The library is
// both linked by other modules and loaded by the registry, possibly under more than one name: a
// second install keeps the one clock already made.
#include "qvEngine/ModuleContract.h"
#include "qvTime/CServerTime.h"

QV_DEFINE_MODULE(CServerTime, NODE_TIME)
