#include "hostLib/UserConfig.h"

#include <algorithm>
#include <memory>

#include "hostLib/AtomicFile.h"
#include "hostLib/CodingConv.h"
#include "hostLib/HostLog.h"
#include "qvEngine/Dir.h"
#include "qvEngine/json/JsonFields.h"
#include "qvEngine/json/JsonText.h"

namespace JsonFields = qvEngine::JsonFields;
namespace JsonText = qvEngine::JsonText;

namespace hostLib {

namespace {

std::unique_ptr<UsrCommonConfig>& TheConfig() {
    static std::unique_ptr<UsrCommonConfig> config;
    return config;
}

// What a user's file holds; keys it does not name are kept as they are.
struct SUserConfigFile {
    qvEngine::TradeRule TradeRule;
    std::vector<std::string> HotInstruments;
};

}  // namespace
}  // namespace hostLib

// clang-format off
template <>
struct qvEngine::JsonFields::Table<qvEngine::TradeRuleDetail> {
    using R = qvEngine::TradeRuleDetail;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("variety",              &R::Variety),
        JsonFields::Field("profit_upper_limit",   &R::ProfitUpperLimit),
        JsonFields::Field("profit_lower_limit",   &R::ProfitLowerLimit),
        JsonFields::Field("loss_upper_limit",     &R::LossUpperLimit),
        JsonFields::Field("loss_lower_limit",     &R::LossLowerLimit),
        JsonFields::Field("diff",                 &R::Diff),
        JsonFields::Field("fixed_profit_limit",   &R::FixedProfitLimit),
        JsonFields::Field("fixed_loss_limit",     &R::FixedLossLimit),
        JsonFields::Field("fixed_volume",         &R::FixedVolume),
        JsonFields::Field("diff_enabled",         &R::DiffEnabled),
        JsonFields::Field("fixed_limit_enabled",  &R::FixedLimitEnabled),
        JsonFields::Field("edit_enabled",         &R::EditEnabled),
        JsonFields::Field("fixed_volume_enabled", &R::FixedVolumeEnabled));
};

// Stops are kept as [take profit, stop loss].
template <>
struct qvEngine::JsonFields::Table<qvEngine::TradeRuleStops> {
    using R = qvEngine::TradeRuleStops;
    static constexpr bool kAsArray = true;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("take_profit", &R::TakeProfit),
        JsonFields::Field("stop_loss",   &R::StopLoss));
};

template <>
struct qvEngine::JsonFields::Table<qvEngine::TradeRule> {
    using R = qvEngine::TradeRule;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("enabled", &R::Enabled),
        JsonFields::Field("details", &R::Details),
        JsonFields::Field("stops",   &R::Stops));
};

template <>
struct qvEngine::JsonFields::Table<hostLib::SUserConfigFile> {
    using R = hostLib::SUserConfigFile;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("trade_rule",      &R::TradeRule),
        JsonFields::Field("hot_instruments", &R::HotInstruments));
};
// clang-format on

namespace hostLib {

void UsrCommonConfig::Init() {
    if (!TheConfig()) {
        TheConfig().reset(new UsrCommonConfig);
    }
}

void UsrCommonConfig::Release() {
    TheConfig().reset();
}

UsrCommonConfig* UsrCommonConfig::Instance() {
    Init();
    return TheConfig().get();
}

UsrCommonConfig* UsrCommonConfig::Existing() {
    return TheConfig().get();
}

std::string UsrCommonConfig::FilePath() const {
    return name_.empty()
               ? std::string()
               : qvEngine::CDir().ConfigDir + "/users/" + CCodingConv::UrlEncode(name_) + ".json";
}

void UsrCommonConfig::UseFile(const std::string& name) {
    if (name == name_ && loaded_) {
        return;
    }
    // Another user's file: nothing of the previous user's configuration may carry over, neither
    // into the new user's session nor, by a store, into the new user's file.
    const bool switched = !name_.empty() && name != name_;
    name_ = name;
    if (switched) {
        document_ = Json::Value();
        stored_rule_ = qvEngine::TradeRule();
        hot_instruments_.clear();
    }
    LoadUserConfig();
    if (switched && bound_rule_) {
        *bound_rule_ = stored_rule_;
    }
}

bool UsrCommonConfig::ReadFile() {
    const std::string path = FilePath();
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text)) {
        return false;
    }
    Json::Value root;
    if (!JsonText::Parse(text, &root) || !root.isObject()) {
        LogError("[UserConfig] [用户配置文件无法解析 " + path + "]");
        return false;
    }
    SUserConfigFile file;
    JsonFields::Read(root, file);
    document_ = root;
    stored_rule_ = std::move(file.TradeRule);
    std::vector<std::string> hot = std::move(file.HotInstruments);
    // Those of the file first, then those this session added that the file lacks.
    for (const std::string& code : hot_instruments_) {
        if (std::find(hot.begin(), hot.end(), code) == hot.end()) {
            hot.push_back(code);
        }
    }
    hot_instruments_.swap(hot);
    if (bound_rule_) {
        bound_rule_->Stops.insert(stored_rule_.Stops.begin(), stored_rule_.Stops.end());
    }
    return true;
}

int UsrCommonConfig::LoadUserConfig() {
    loaded_ = true;
    return ReadFile() ? 1 : 0;
}

int UsrCommonConfig::StoreUserConfig() {
    const std::string path = FilePath();
    if (path.empty()) {
        return 0;
    }
    SUserConfigFile file{bound_rule_ ? *bound_rule_ : stored_rule_, hot_instruments_};
    Json::Value root = document_;
    JsonFields::WriteInto(file, root);
    std::string text;
    if (JsonText::Write(root, &text) != JsonText::EWrite::kOk ||
        !WriteFileAtomically(path, text, 0600)) {
        LogError("[UserConfig] [无法保存用户配置 " + path + "]");
        return 0;
    }
    document_ = std::move(root);
    stored_rule_ = std::move(file.TradeRule);
    return 1;
}

void UsrCommonConfig::LoadTradeRule(qvEngine::TradeRule& rule) {
    if (!loaded_ && !name_.empty()) {
        LoadUserConfig();
    }
    rule = stored_rule_;
    bound_rule_ = &rule;
}

void UsrCommonConfig::UnbindTradeRule(const qvEngine::TradeRule& rule) {
    if (bound_rule_ == &rule) {
        stored_rule_ = rule;
        bound_rule_ = nullptr;
    }
}

void UsrCommonConfig::AddHotInstrument(const std::string& code) {
    if (std::find(hot_instruments_.begin(), hot_instruments_.end(), code) ==
        hot_instruments_.end()) {
        hot_instruments_.push_back(code);
    }
}

}  // namespace hostLib
