// Symbol visibility for the shared libraries and plug-in modules.
#pragma once

// Marks a symbol that a module exports by its plain name (the plug-in entry points).
#define QV_EXPORT __attribute__((visibility("default")))
