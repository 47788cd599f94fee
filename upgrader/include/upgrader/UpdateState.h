// What the worker threads share with the window thread: counters each with one writer (atomics,
// read by the tray tip without a lock), and the choice list handed over before MSG_UPD_SHOW_LIST.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace upgrader {

inline constexpr int kMaxLinks = 9;
inline constexpr char kLocalDownloadEntry[] = "本地下载";
inline constexpr char kLinkEntryPrefix[] = "网盘";

struct UpdateState {
    std::atomic<int64_t> ScriptSize{0};
    std::atomic<int64_t> InstallerSize{1};
    std::atomic<int64_t> InstallerOnDisk{1};
    std::atomic<uint32_t> Queue{0};
    std::atomic<bool> Finished{false};
    std::atomic<bool> ChoiceStarted{false};
    std::atomic<int> EntryCount{0};

    std::mutex ChoiceMutex;
    std::string InstallerName;         // guarded by ChoiceMutex: the base name, a plain file name
    std::vector<std::string> Entries;  // guarded by ChoiceMutex: "本地下载", "网盘1", ...
    std::vector<std::string> Links;    // guarded by ChoiceMutex: the addresses of entries 1..9
};

// The downloaded share of the installer in whole percent (64-bit arithmetic).
int DownloadPercent(int64_t onDisk, int64_t size);

// The tray icon's tip: the window title while a choice dialog exists; else "下载完成" once
// finished, "连接服务器中..." while nothing is known, or "已经下载<n>%".
std::string TrayTip(const UpdateState& state, bool choiceDialogExists, const std::string& title);

}  // namespace upgrader
