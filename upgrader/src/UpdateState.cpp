#include "upgrader/UpdateState.h"

namespace upgrader {

int DownloadPercent(int64_t onDisk, int64_t size) {
    if (size <= 0 || onDisk <= 0) {
        return 0;
    }
    return static_cast<int>(std::min<int64_t>(onDisk, size) * 100 / size);
}

std::string TrayTip(const UpdateState& state, bool choiceDialogExists, const std::string& title) {
    if (choiceDialogExists) {
        return title;
    }
    if (state.Finished) {
        return "下载完成";
    }
    const int64_t size = state.InstallerSize;
    const int64_t onDisk = state.InstallerOnDisk;
    if (size == 1 && onDisk == 1) {
        return "连接服务器中...";
    }
    return "已经下载" + std::to_string(DownloadPercent(onDisk, size)) + "%";
}

}  // namespace upgrader
