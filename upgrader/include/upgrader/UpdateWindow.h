// The hidden window's messages as the worker sends them: each call returns once the window thread
// has handled it.
#pragma once

namespace upgrader {

class IUpdateWindow {
public:
    virtual ~IUpdateWindow() = default;
    virtual void Fail() = 0;         // MSG_UPD_FAIL: no update; the program ends
    virtual void AskInstall() = 0;   // MSG_UPD_ASK_INSTALL: the installer is complete
    virtual void ShowList() = 0;     // MSG_UPD_SHOW_LIST: several download places
    virtual void ScriptReady() = 0;  // MSG_UPD_SCRIPT_READY: the clients hear "script-updated"
};

}  // namespace upgrader
