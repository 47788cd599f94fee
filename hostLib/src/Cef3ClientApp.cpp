#include "hostLib/Cef3ClientApp.h"

namespace hostLib {

Cef3ClientApp::~Cef3ClientApp() = default;

int Cef3ClientApp::Init(void*) {
    started_ = true;
    return 1;
}

void Cef3ClientApp::Exit() {
    started_ = false;
}

}  // namespace hostLib
