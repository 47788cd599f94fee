// The upgrader's settings file, its data folder, the tray tip and the client sockets it tells.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "upgrader/DataFolder.h"
#include "upgrader/NamedObjects.h"
#include "upgrader/Settings.h"
#include "upgrader/UpdateState.h"

namespace {

using upgrader::SettingsResult;

std::string Scratch(const std::string& name) {
    const char* home = std::getenv("XDG_DATA_HOME");
    const std::string folder = std::string(home != nullptr ? home : "/tmp") + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void Write(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

// The base64 of 32 bytes 0x01..0x20.
constexpr char kKey[] = "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=";

TEST(UpgraderSettings, ReadsTheKeyOnlyFromAPrivateFileOfTheUser) {
    const std::string folder = Scratch("settings");
    const std::string key = std::string("{\"update_public_key\": \"") + kKey + "\"}";
    const struct {
        const char* name;
        std::string text;
        mode_t mode;
        SettingsResult result;
        bool hasKey;
        int64_t cap;
    } cases[] = {
        {"key", key, 0600, SettingsResult::kOk, true, upgrader::kDefaultInstallerCap},
        {"cap",
         "{\"update_public_key\": \"" + std::string(kKey) +
             "\", \"update_installer_max_bytes\": 5000000, \"update_server\": {}}",
         0600, SettingsResult::kOk, true, 5000000},
        {"no key", "{\"rc4_key\": \"x\"}", 0600, SettingsResult::kOk, false,
         upgrader::kDefaultInstallerCap},
        {"group readable", key, 0640, SettingsResult::kTooOpen, false,
         upgrader::kDefaultInstallerCap},
        {"short key", "{\"update_public_key\": \"AQID\"}", 0600, SettingsResult::kInvalid, false,
         upgrader::kDefaultInstallerCap},
        {"not base64", "{\"update_public_key\": \"!!!!\"}", 0600, SettingsResult::kInvalid, false,
         upgrader::kDefaultInstallerCap},
        {"key of another type", "{\"update_public_key\": 5}", 0600, SettingsResult::kInvalid, false,
         upgrader::kDefaultInstallerCap},
        {"fractional cap", key.substr(0, key.size() - 1) + ", \"update_installer_max_bytes\": 1.5}",
         0600, SettingsResult::kInvalid, false, upgrader::kDefaultInstallerCap},
        {"not JSON", "{", 0600, SettingsResult::kInvalid, false, upgrader::kDefaultInstallerCap},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/deploy.json";
        unlink(path.c_str());
        Write(path, c.text, c.mode);
        upgrader::UpdateSettings settings;
        EXPECT_EQ(upgrader::ReadUpdateSettings(path, &settings), c.result) << c.name;
        EXPECT_EQ(settings.HasKey, c.hasKey) << c.name;
        EXPECT_EQ(settings.InstallerCap, c.cap) << c.name;
        if (c.hasKey) {
            EXPECT_EQ(settings.Key[0], 1);
            EXPECT_EQ(settings.Key[31], 32);
        }
    }
    upgrader::UpdateSettings settings;
    EXPECT_EQ(upgrader::ReadUpdateSettings(folder + "/none.json", &settings),
              SettingsResult::kMissing);
    Write(folder + "/real.json", key, 0600);
    std::filesystem::create_symlink(folder + "/real.json", folder + "/link.json");
    EXPECT_EQ(upgrader::ReadUpdateSettings(folder + "/link.json", &settings),
              SettingsResult::kTooOpen);
    EXPECT_FALSE(settings.HasKey);
}

TEST(UpgraderSettings, TheDataFolderIsTheProgramsWithConfigElseAPrivateUserFolder) {
    const std::string folder = Scratch("data-folder");
    const std::string program = folder + "/program";
    std::filesystem::create_directories(program);
    const char* home = std::getenv("XDG_DATA_HOME");
    const std::string saved = home != nullptr ? home : "";
    setenv("XDG_DATA_HOME", (folder + "/share").c_str(), 1);
    const std::string chosen = upgrader::ChooseDataFolder(program);
    EXPECT_EQ(chosen, folder + "/share/Norbeam/Game");
    struct stat info {};
    ASSERT_EQ(stat(chosen.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/share/Norbeam").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::filesystem::create_directories(program + "/config");
    EXPECT_EQ(upgrader::ChooseDataFolder(program), program);
    if (saved.empty()) {
        unsetenv("XDG_DATA_HOME");
    } else {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
}

TEST(UpgraderSettings, TheTrayTipFollowsTheDownload) {
    upgrader::UpdateState state;
    EXPECT_EQ(upgrader::TrayTip(state, false, "T"), "连接服务器中...");
    EXPECT_EQ(upgrader::TrayTip(state, true, "T"), "T");
    state.InstallerSize = 3'000'000'000;  // percentages in 64 bits
    state.InstallerOnDisk = 2'999'999'999;
    EXPECT_EQ(upgrader::TrayTip(state, false, "T"), "已经下载99%");
    state.InstallerOnDisk = 0;
    EXPECT_EQ(upgrader::TrayTip(state, false, "T"), "已经下载0%");
    state.Finished = true;
    EXPECT_EQ(upgrader::TrayTip(state, false, "T"), "下载完成");
}

TEST(UpgraderSettings, OnlyClientSocketsHearOfANewScript) {
    EXPECT_TRUE(upgrader::IsClientSocketName("Morvenia_Varnix2.4242.sock"));
    for (const char* name :
         {"Morvenia_Varnix2_update.sock", "Morvenia_Varnix2..sock", "Morvenia_Varnix2.12a.sock",
          "Morvenia_Varnix2.lock", "Morvenia_Varnix2.1.sock.tmp", "Other.1.sock"}) {
        EXPECT_FALSE(upgrader::IsClientSocketName(name)) << name;
    }
}

}  // namespace
