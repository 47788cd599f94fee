// One system notice of the administration server, as kept by the HTTP node and the local store.
#pragma once

#include <string>

#include "qvEngine/RefObj.h"

struct SysNotice : public qvEngine::RefObj {
    SysNotice() = default;
    SysNotice(const SysNotice&) = default;
    SysNotice& operator=(const SysNotice&) = default;
    ~SysNotice() override;

    int Id = 0;
    std::string Title;
    std::string Content;
    int PostedAt = 0;  // seconds
    int Unread = 1;
};
