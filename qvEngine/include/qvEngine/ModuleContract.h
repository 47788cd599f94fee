// The plug-in contract: every module exports two plain entry points taking and returning nothing.
// InstallModule creates the module's node and registers it with qvCore::AddNode; UnInstallModule
// removes it with qvCore::RemoveNode and deletes it. No other work belongs in them.
#pragma once

#include "qvEngine/Export.h"

using ModuleEntryPoint = void (*)();

inline constexpr const char kInstallModuleSymbol[] = "InstallModule";
inline constexpr const char kUnInstallModuleSymbol[] = "UnInstallModule";

// Declares a module's two entry points with C linkage and default visibility.
#define QV_MODULE_ENTRY_POINTS                 \
    extern "C" QV_EXPORT void InstallModule(); \
    extern "C" QV_EXPORT void UnInstallModule();
