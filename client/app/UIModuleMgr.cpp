#include "UIModuleMgr.h"

#include <dlfcn.h>

#include "TradeKit/ModuleHost.h"
#include "crashKit/CrashKit.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/Log.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/ClientLoginInfo.h"

namespace client {

CUIModuleMgr* CUIModuleMgr::Instance() {
    static CUIModuleMgr manager;
    return &manager;
}

CUIModuleMgr::CUIModuleMgr() = default;
CUIModuleMgr::~CUIModuleMgr() = default;

void CUIModuleMgr::ReadUIList() {
    if (!entries_.empty()) {
        return;
    }
    std::vector<hostLib::UIDescription> list;
    hostLib::CLocalDB::GetUIInfo(list);
    for (hostLib::UIDescription& description : list) {
        const std::string key = description.Key;
        entries_.emplace(key, SEntry{std::move(description), nullptr});
    }
}

std::string CUIModuleMgr::WantedKey() const {
    auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    if (base != nullptr) {
        const qvEngine::ClientLoginInfo* info = base->GetClientLoginInfo();
        if (info != nullptr && !info->Account.UiName.empty()) {
            return info->Account.UiName;
        }
    }
    return qvEngine::kDefaultUiName;
}

std::string CUIModuleMgr::ResolvePath(const std::string& path) const {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return qvEngine::ProgramFolder() + "/" + path;
}

bool CUIModuleMgr::LoadUI() {
    const std::string key = WantedKey();
    ReadUIList();
    auto entry = entries_.find(key);
    if (entry == entries_.end() || entry->second.Module != nullptr) {
        return false;
    }
    const hostLib::UIDescription& description = entry->second.Description;
    const std::string path = ResolvePath(description.DllPath);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        qvEngine::ShowPrompt("Could not load UI lib " + description.DllPath +
                                 ".  System Error: " + (error != nullptr ? error : ""),
                             "Error");
        return false;
    }
    crashKit::NoteLoadedObjects();
    auto load = reinterpret_cast<LoadUIModuleFn>(dlsym(handle, "LoadUIModule"));
    if (load != nullptr) {
        entry->second.Module = load();
    } else {
        qvEngine::ShowPrompt("找不到初始化函数", "Error");
    }
    handle_ = handle;
    current_key_ = key;
    tradeKit::SetUISetting(tradeKit::UISetting{description.Key, description.Name,
                                               description.DllPath, description.Extra});
    return true;
}

void* CUIModuleMgr::ShowUI() {
    LoadUI();
    auto entry = entries_.find(current_key_);
    if (current_key_.empty() || entry == entries_.end() || entry->second.Module == nullptr) {
        return nullptr;
    }
    IUIModule* module = entry->second.Module;
    void* window = module->CreateMainWindow();
    if (window == nullptr) {
        return nullptr;
    }
    if (module->GetKind() == 2) {
        main_wnd_ = nullptr;
        help_mode_ = 0;
        UnloadUI();
        return nullptr;
    }
    help_mode_ = module->GetShowCommand();
    if (module->GetKind() == 1) {
        // The main window before and after the command-line step; this program's command line
        // carries nothing to process, so the step succeeds.
        main_wnd_ = module->GetMainWnd();
        main_wnd_ = module->GetMainWnd();
    }
    module->Show();
    main_wnd_ = module->GetMainWnd();
    help_mode_ = 0;
    return window;
}

void CUIModuleMgr::UnloadUI() {
    ReadUIList();
    main_wnd_ = nullptr;
    help_mode_ = 0;
    tradeKit::PrepareQuit();
    auto entry = entries_.find(current_key_);
    IUIModule* module =
        (current_key_.empty() || entry == entries_.end()) ? nullptr : entry->second.Module;
    if (module != nullptr) {
        module->Close();
        module->Destroy();
    }
    if (module == nullptr || module->GetKind() != 2) {
        if (quit_) {
            quit_(0);
        }
    }
    if (handle_ != nullptr) {
        auto unload = reinterpret_cast<UnLoadUIModuleFn>(dlsym(handle_, "UnLoadUIModule"));
        if (unload != nullptr) {
            unload();
        } else {
            qvEngine::ShowPrompt("找不到卸载函数", "Error");
        }
    }
    current_key_.clear();
}

void CUIModuleMgr::FreeModule() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace client
