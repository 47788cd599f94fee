// Test plug-in: a library that loads but exports neither entry point.
#include "qvEngine/Export.h"

extern "C" QV_EXPORT int TestNoEntryModuleLoaded() {
    return 1;
}
