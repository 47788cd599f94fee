// The UI-module manager: reads the UI list of the local store, loads the module of the account's UI
// key with dlopen, shows its main window and unloads it again on quit.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "client/UIModule.h"
#include "hostLib/LocalDB.h"

namespace client {

class CUIModuleMgr {
public:
    static CUIModuleMgr* Instance();

    CUIModuleMgr();
    ~CUIModuleMgr();
    CUIModuleMgr(const CUIModuleMgr&) = delete;
    CUIModuleMgr& operator=(const CUIModuleMgr&) = delete;

    // Fills the map from the local store when it is empty; of two entries with one key the first
    // stays.
    void ReadUIList();
    // Loads the module of the account's UI key ("NormalUI" when none is set). False when the key is
    // not listed, its module is already loaded or the library does not load.
    bool LoadUI();
    // Loads the module and shows its UI; the main window, or null when the start is to end.
    void* ShowUI();
    // Closes and destroys the UI, posts the quit (unless the UI is of kind 2) and calls the
    // module's unload entry. The library stays loaded until FreeModule.
    void UnloadUI();

    // Unloads the library, if one is held (the program's exit).
    void FreeModule();
    bool HasModuleHandle() const { return handle_ != nullptr; }

    // The program's side: the quit (exit code) and the application's main window and help mode.
    void SetQuitHandler(std::function<void(int)> quit) { quit_ = std::move(quit); }
    void* MainWindow() const { return main_wnd_; }
    int HelpMode() const { return help_mode_; }
    const std::string& CurrentKey() const { return current_key_; }

private:
    struct SEntry {
        hostLib::UIDescription Description;
        IUIModule* Module = nullptr;
    };

    std::string WantedKey() const;
    std::string ResolvePath(const std::string& path) const;

    std::map<std::string, SEntry> entries_;
    std::string current_key_;
    void* handle_ = nullptr;
    void* main_wnd_ = nullptr;
    int help_mode_ = 0;
    std::function<void(int)> quit_;
};

}  // namespace client
