#include "qvEngine/qvCore.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ElfFileCheck.h"
#include "qvEngine/ModuleContract.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/Prompt.h"

namespace {

constexpr CoreNodeType kInitOrder[] = {
    NODE_NETWORK, NODE_CLIENT_BASE, NODE_TIME,   NODE_CLIENT_MISC, NODE_TRADER,       NODE_MARKET,
    NODE_ADMIN,   CoreNodeType(7),  NODE_SCRIPT, NODE_STRATEGY,    NODE_HTTP_SERVICE,
};

constexpr CoreNodeType kReleaseOrder[] = {
    CoreNodeType(7),  NODE_ADMIN,   NODE_MARKET, NODE_TRADER,   NODE_TIME,         NODE_CLIENT_MISC,
    NODE_CLIENT_BASE, NODE_NETWORK, NODE_SCRIPT, NODE_STRATEGY, NODE_HTTP_SERVICE,
};

// A module is always loaded from a definite file: a bare name means the program's own folder, so
// the dynamic loader's search path (LD_LIBRARY_PATH, the working folder) never chooses it.
std::string ModulePath(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    return qvEngine::ProgramFolder() + "/" + name;
}

// The name a module is known by: the real path of its file, so that every spelling of one file
// (through links, "." or "..") is one module; the path as given when it cannot be resolved (no
// such file).
std::string ModuleKey(const std::string& name) {
    const std::string path = ModulePath(name);
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : path;
}

ModuleEntryPoint FindEntryPoint(void* handle, const char* symbol) {
    return reinterpret_cast<ModuleEntryPoint>(dlsym(handle, symbol));
}

}  // namespace

qvCore* qvCore::me_ = nullptr;
std::atomic<uint64_t> qvCore::generation_{0};
std::atomic<void (*)()> qvCore::module_loaded_hook_{nullptr};

void qvCore::SetModuleLoadedHook(void (*hook)()) {
    module_loaded_hook_.store(hook, std::memory_order_release);
}

qvCore::qvCore() : modules_(std::make_unique<std::map<std::string, ModuleEntry>>()) {
    me_ = this;
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

qvCore::~qvCore() {
    // Entries are forgotten: no library is freed and no node deleted here. The instance pointer is
    // cleared so that nobody reaches a destroyed registry.
    if (me_ == this) {
        me_ = nullptr;
    }
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

qvCore* qvCore::Instance() {
    return me_;
}

int qvCore::LoadqvModule(const std::string& name) {
    const std::string key = ModuleKey(name);
    if (modules_->count(key) != 0) {
        return 0;
    }
    ModuleEntry entry{name, nullptr};
    dlerror();
    // RTLD_NODELETE: unloading calls UnInstallModule and closes the handle, but the module's code
    // stays mapped, so nothing that may still point into it (a processor held by the command
    // manager, a thread-local destructor, an observer entry) can ever run unmapped code.
    // A file cut short (an interrupted copy or update) would kill the process inside the loader:
    // it is refused before the loader sees it.
    const std::string problem = qvEngine::ElfFileProblem(key);
    if (problem.empty()) {
        entry.Handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    if (entry.Handle == nullptr) {
        const char* reason = problem.empty() ? dlerror() : problem.c_str();
        qvEngine::ShowPrompt("Could not load dynamic library " + name +
                                 ".  System Error: " + (reason ? reason : "unknown error") + "\n",
                             "Error");
    }
    // Another path to a file already loaded (a hard link): the loader gives that module's handle.
    // It is the same module; the name is remembered without a library of its own.
    for (const auto& [loadedKey, loaded] : *modules_) {
        if (entry.Handle != nullptr && loaded.Handle == entry.Handle) {
            dlclose(entry.Handle);
            entry.Handle = nullptr;
            break;
        }
    }
    void* handle = entry.Handle;
    modules_->emplace(key, std::move(entry));
    if (handle == nullptr) {
        return 0;
    }
    if (void (*hook)() = module_loaded_hook_.load(std::memory_order_acquire)) {
        hook();
    }
    ModuleEntryPoint install = FindEntryPoint(handle, kInstallModuleSymbol);
    if (install == nullptr) {
        return 0;
    }
    install();
    return 1;
}

int qvCore::UnLoadqvModule(const std::string& name) {
    auto it = modules_->find(ModuleKey(name));
    if (it == modules_->end()) {
        // The file may have gone since it was loaded: the name as it was passed then.
        it = std::find_if(modules_->begin(), modules_->end(),
                          [&name](const auto& module) { return module.second.Name == name; });
    }
    if (it == modules_->end()) {
        return 0;
    }
    void* handle = it->second.Handle;
    modules_->erase(it);
    if (handle == nullptr) {
        return 0;
    }
    ModuleEntryPoint uninstall = FindEntryPoint(handle, kUnInstallModuleSymbol);
    if (uninstall == nullptr) {
        return 0;
    }
    uninstall();
    dlclose(handle);
    return 1;
}

void qvCore::AddNode(CoreNodeType type, qvNode* node) {
    nodes_.emplace(type, node);
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void qvCore::RemoveNode(CoreNodeType type) {
    nodes_.erase(type);
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void qvCore::RemoveNode(qvNode* node) {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->second == node) {
            nodes_.erase(it);
            generation_.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
    }
}

qvNode* qvCore::GetNode(CoreNodeType type) const {
    auto it = nodes_.find(type);
    return it == nodes_.end() ? nullptr : it->second;
}

void qvCore::InitNodes() {
    for (CoreNodeType type : kInitOrder) {
        if (qvNode* node = GetNode(type)) {
            node->Init();
        }
    }
}

void qvCore::ReleaseNodes() {
    for (CoreNodeType type : kReleaseOrder) {
        if (qvNode* node = GetNode(type)) {
            node->Release();
        }
    }
}
