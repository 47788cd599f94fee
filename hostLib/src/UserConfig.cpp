#include "hostLib/UserConfig.h"

#include <algorithm>
#include <memory>

#include "hostLib/AtomicFile.h"
#include "hostLib/CodingConv.h"
#include "hostLib/HostLog.h"
#include "qvEngine/Dir.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace hostLib {

namespace JsonRead = qvEngine::JsonRead;
namespace JsonText = qvEngine::JsonText;

namespace {

std::unique_ptr<UsrCommonConfig>& TheConfig() {
    static std::unique_ptr<UsrCommonConfig> config;
    return config;
}

Json::Value RuleToJson(const qvEngine::TradeRule& rule) {
    Json::Value o(Json::objectValue);
    o["enabled"] = rule.Enabled;
    Json::Value details(Json::objectValue);
    for (const auto& [variety, d] : rule.Details) {
        Json::Value e(Json::objectValue);
        e["variety"] = d.Variety;
        e["profit_upper_limit"] = static_cast<Json::Int64>(d.ProfitUpperLimit);
        e["profit_lower_limit"] = static_cast<Json::Int64>(d.ProfitLowerLimit);
        e["loss_upper_limit"] = static_cast<Json::Int64>(d.LossUpperLimit);
        e["loss_lower_limit"] = static_cast<Json::Int64>(d.LossLowerLimit);
        e["diff"] = static_cast<Json::Int64>(d.Diff);
        e["fixed_profit_limit"] = static_cast<Json::Int64>(d.FixedProfitLimit);
        e["fixed_loss_limit"] = static_cast<Json::Int64>(d.FixedLossLimit);
        e["fixed_volume"] = d.FixedVolume;
        e["diff_enabled"] = d.DiffEnabled;
        e["fixed_limit_enabled"] = d.FixedLimitEnabled;
        e["edit_enabled"] = d.EditEnabled;
        e["fixed_volume_enabled"] = d.FixedVolumeEnabled;
        details[variety] = e;
    }
    o["details"] = details;
    Json::Value stops(Json::objectValue);
    for (const auto& [instrument, s] : rule.Stops) {
        Json::Value e(Json::arrayValue);
        e.append(static_cast<Json::Int64>(s.TakeProfit));
        e.append(static_cast<Json::Int64>(s.StopLoss));
        stops[instrument] = e;
    }
    o["stops"] = stops;
    return o;
}

void ReadFlag(const Json::Value& o, const char* key, bool& out) {
    const Json::Value& v = JsonRead::Member(o, key);
    if (v.isBool()) {
        out = v.asBool();
    }
}

void Read64(const Json::Value& o, const char* key, int64_t& out) {
    out = JsonRead::Int64(JsonRead::Member(o, key), out);
}

qvEngine::TradeRule RuleFromJson(const Json::Value& o) {
    qvEngine::TradeRule rule;
    ReadFlag(o, "enabled", rule.Enabled);
    const Json::Value& details = JsonRead::Member(o, "details");
    if (details.isObject()) {
        for (const std::string& variety : details.getMemberNames()) {
            const Json::Value& e = JsonRead::Member(details, variety.c_str());
            qvEngine::TradeRuleDetail d;
            d.Variety = JsonRead::String(JsonRead::Member(e, "variety"), d.Variety);
            Read64(e, "profit_upper_limit", d.ProfitUpperLimit);
            Read64(e, "profit_lower_limit", d.ProfitLowerLimit);
            Read64(e, "loss_upper_limit", d.LossUpperLimit);
            Read64(e, "loss_lower_limit", d.LossLowerLimit);
            Read64(e, "diff", d.Diff);
            Read64(e, "fixed_profit_limit", d.FixedProfitLimit);
            Read64(e, "fixed_loss_limit", d.FixedLossLimit);
            d.FixedVolume = JsonRead::Int(JsonRead::Member(e, "fixed_volume"), d.FixedVolume);
            ReadFlag(e, "diff_enabled", d.DiffEnabled);
            ReadFlag(e, "fixed_limit_enabled", d.FixedLimitEnabled);
            ReadFlag(e, "edit_enabled", d.EditEnabled);
            ReadFlag(e, "fixed_volume_enabled", d.FixedVolumeEnabled);
            rule.Details[variety] = d;
        }
    }
    const Json::Value& stops = JsonRead::Member(o, "stops");
    if (stops.isObject()) {
        for (const std::string& instrument : stops.getMemberNames()) {
            const Json::Value& e = JsonRead::Member(stops, instrument.c_str());
            qvEngine::TradeRuleStops s;
            if (JsonRead::IsInteger(JsonRead::At(e, 0)) &&
                JsonRead::IsInteger(JsonRead::At(e, 1))) {
                s.TakeProfit = JsonRead::Int64(JsonRead::At(e, 0), 0);
                s.StopLoss = JsonRead::Int64(JsonRead::At(e, 1), 0);
                rule.Stops[instrument] = s;
            }
        }
    }
    return rule;
}

}  // namespace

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

std::string UsrCommonConfig::FilePath() const {
    return name_.empty()
               ? std::string()
               : qvEngine::CDir().ConfigDir + "/users/" + CCodingConv::UrlEncode(name_) + ".json";
}

void UsrCommonConfig::UseFile(const std::string& name) {
    if (name == name_ && loaded_) {
        return;
    }
    name_ = name;
    LoadUserConfig();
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
    document_ = root;
    stored_rule_ = RuleFromJson(JsonRead::Member(root, "trade_rule"));
    std::vector<std::string> hot;
    const Json::Value& list = JsonRead::Member(root, "hot_instruments");
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        if (list[i].isString()) {
            hot.push_back(list[i].asString());
        }
    }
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
    Json::Value root = document_.isObject() ? document_ : Json::Value(Json::objectValue);
    root["trade_rule"] = RuleToJson(bound_rule_ ? *bound_rule_ : stored_rule_);
    Json::Value hot(Json::arrayValue);
    for (const std::string& code : hot_instruments_) {
        hot.append(code);
    }
    root["hot_instruments"] = hot;
    if (!WriteFileAtomically(path, JsonText::Write(root), 0600)) {
        LogError("[UserConfig] [无法保存用户配置 " + path + "]");
        return 0;
    }
    document_ = root;
    return 1;
}

void UsrCommonConfig::LoadTradeRule(qvEngine::TradeRule& rule) {
    if (!loaded_ && !name_.empty()) {
        LoadUserConfig();
    }
    rule = stored_rule_;
    bound_rule_ = &rule;
}

void UsrCommonConfig::AddHotInstrument(const std::string& code) {
    if (std::find(hot_instruments_.begin(), hot_instruments_.end(), code) ==
        hot_instruments_.end()) {
        hot_instruments_.push_back(code);
    }
}

}  // namespace hostLib
