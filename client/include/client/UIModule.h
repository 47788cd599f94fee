// The contract between the client program and a UI module (a shared library named in the local
// store's UI list). The module exports two C entry points:
//   IUIModule* LoadUIModule();   the module's object (the module keeps ownership)
//   void UnLoadUIModule();       called before the library is unloaded
// The client calls CreateMainWindow, then Show; on quit Close, then Destroy.
#pragma once

namespace client {

class IUIModule {
public:
    // The main window object (a QWidget); null is a failure.
    virtual void* CreateMainWindow() = 0;
    // Starts and shows the UI once the client has set the program up.
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual void Close() = 0;
    // 1: the client processes the command line before Show; 2: the UI needs no main window (the
    // client unloads it at once and the program ends); anything else: neither.
    virtual int GetKind() = 0;
    // The value the client holds as its help-mode flag while Show runs.
    virtual int GetShowCommand() = 0;
    virtual void* GetMainWnd() = 0;

protected:
    ~IUIModule() = default;
};

using LoadUIModuleFn = IUIModule* (*)();
using UnLoadUIModuleFn = void (*)();

}  // namespace client
