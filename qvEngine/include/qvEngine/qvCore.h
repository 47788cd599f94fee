// The module registry: loads plug-in modules, holds at most one node per type and starts and stops
// the nodes in fixed orders. It never owns a node: each module deletes its own in UnInstallModule.
//
// Not thread-safe: loading, registration, InitNodes, ReleaseNodes and unloading run on the main
// thread; between InitNodes and ReleaseNodes the node table is only read.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "qvEngine/CoreNodeType.h"
#include "qvEngine/qvNode.h"

class qvCore {
public:
    qvCore();
    ~qvCore();
    qvCore(const qvCore&) = delete;
    qvCore& operator=(const qvCore&) = delete;

    // The registry last constructed; null before one exists and after it was destroyed.
    static qvCore* Instance();

    // Loads a module file and calls its InstallModule. A name without '/' is taken from the
    // program's folder. Returns 1 when InstallModule was found and called, else 0. A module is
    // loaded at most once, whether its first load worked or not; a module is its file, whatever
    // path names it (links, "." and ".." are resolved, and a hard link to a loaded file finds that
    // module). A file that cannot be loaded is reported through the prompt hook.
    int LoadqvModule(const std::string& name);
    // Calls the module's UnInstallModule and closes the library's handle (its code stays mapped
    // until the process ends); any path of the module's file names it. 1 on success, else 0 (the
    // library stays loaded when it has no UnInstallModule).
    int UnLoadqvModule(const std::string& name);
    // Called after every module file LoadqvModule loaded (the crash kit collects the loaded
    // objects again there); null: none.
    static void SetModuleLoadedHook(void (*hook)());

    // Registers node under type unless the type already has one (the first one stays).
    void AddNode(CoreNodeType type, qvNode* node);
    void RemoveNode(CoreNodeType type);
    // Removes the first entry (in ascending type order) holding exactly this pointer.
    void RemoveNode(qvNode* node);
    // The node registered for exactly this type, else null.
    qvNode* GetNode(CoreNodeType type) const;
    // Changes whenever a registry is made or destroyed or a node is added or removed: what a
    // lookup found stays valid while it is the same.
    static uint64_t Generation() { return generation_.load(std::memory_order_acquire); }

    // Calls Init on the registered nodes in the order 1, 2, 5, 9, 3, 4, 6, 7, 8, 10, 11.
    void InitNodes();
    // Calls Release on the registered nodes in the order 7, 6, 4, 3, 5, 9, 2, 1, 8, 10, 11.
    void ReleaseNodes();

private:
    struct ModuleEntry {
        std::string Name;        // as first passed
        void* Handle = nullptr;  // null when loading failed
    };

    std::map<CoreNodeType, qvNode*> nodes_;
    std::unique_ptr<std::map<std::string, ModuleEntry>> modules_;  // by the file's real path

    static qvCore* me_;
    static std::atomic<uint64_t> generation_;
    static std::atomic<void (*)()> module_loaded_hook_;
};

// Typed lookup: the node of a type as its interface, or null when absent or of another class.
// The cast crosses libraries (a comparison of type names), so each thread keeps its last answer
// per interface until the registry changes.
template <typename Interface>
Interface* qvGetNode(CoreNodeType type) {
    struct SLast {
        uint64_t Generation = 0;  // 0: nothing kept (the registry's generations start at 1)
        CoreNodeType Type{};
        Interface* Node = nullptr;
    };
    thread_local SLast last;
    const uint64_t generation = qvCore::Generation();
    if (last.Generation == generation && last.Type == type) {
        return last.Node;
    }
    qvCore* core = qvCore::Instance();
    Interface* node = core ? dynamic_cast<Interface*>(core->GetNode(type)) : nullptr;
    last = SLast{generation, type, node};
    return node;
}
