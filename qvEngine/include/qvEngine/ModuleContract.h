// The plug-in contract: every module exports two plain entry points taking and returning nothing.
// InstallModule creates the module's node and registers it with qvCore::AddNode; UnInstallModule
// removes it with qvCore::RemoveNode and deletes it. No other work belongs in them.
//
// A module writes its entry points with one line, QV_DEFINE_MODULE(NodeClass, NODE_TYPE), in one
// source file of its own.
#pragma once

#include <memory>

#include "qvEngine/Export.h"
#include "qvEngine/NoDestructor.h"
#include "qvEngine/qvCore.h"

using ModuleEntryPoint = void (*)();

inline constexpr const char kInstallModuleSymbol[] = "InstallModule";
inline constexpr const char kUnInstallModuleSymbol[] = "UnInstallModule";

namespace qvEngine {

// Owns a module's one node from InstallModule to UnInstallModule. A second install keeps the node
// already made (a library that is both linked and loaded may be installed twice); an uninstall
// without a node does nothing.
template <typename Node>
class ModuleNode {
public:
    void Install(CoreNodeType type) {
        qvCore* core = qvCore::Instance();
        if (core == nullptr || node_ != nullptr) {
            return;
        }
        node_ = std::make_unique<Node>();
        core->AddNode(type, node_.get());
    }

    void UnInstall() {
        if (node_ == nullptr) {
            return;
        }
        if (qvCore* core = qvCore::Instance()) {
            core->RemoveNode(node_.get());
        }
        node_.reset();
    }

private:
    std::unique_ptr<Node> node_;
};

}  // namespace qvEngine

// Declares a module's two entry points with C linkage and default visibility.
#define QV_MODULE_ENTRY_POINTS                 \
    extern "C" QV_EXPORT void InstallModule(); \
    extern "C" QV_EXPORT void UnInstallModule();

// Defines both entry points of a module whose node is a NodeClass registered as node_type. The
// holder is never destroyed: a node left installed at exit is not deleted behind the registry.
#define QV_DEFINE_MODULE(NodeClass, node_type)                                     \
    namespace {                                                                    \
    ::qvEngine::ModuleNode<NodeClass>& QvThisModuleNode() {                        \
        static ::qvEngine::NoDestructor<::qvEngine::ModuleNode<NodeClass>> holder; \
        return *holder.get();                                                      \
    }                                                                              \
    }                                                                              \
    QV_MODULE_ENTRY_POINTS                                                         \
    void InstallModule() {                                                         \
        QvThisModuleNode().Install(node_type);                                     \
    }                                                                              \
    void UnInstallModule() {                                                       \
        QvThisModuleNode().UnInstall();                                            \
    }
