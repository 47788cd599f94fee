// Plug-in entry points: the module registers its HTTP node as node type 11.
#include "HttpServiceImpl.h"
#include "qvEngine/ModuleContract.h"

QV_DEFINE_MODULE(CHttpServiceImpl, NODE_HTTP_SERVICE)
