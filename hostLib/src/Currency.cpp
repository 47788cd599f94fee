#include "hostLib/Currency.h"

#include <strings.h>

namespace {

struct CurrencyEntry {
    int number;
    const char* code;
    const char* name;
};

constexpr CurrencyEntry kCurrencies[] = {
    {0, "CNY", "人民币"},   {1, "USD", "美元"},    {2, "HKD", "港币"},
    {3, "EUR", "欧元"},     {4, "JPY", "日元"},    {5, "GBP", "英镑"},
    {6, "SGD", "新加坡元"}, {7, "AUD", "澳元"},    {8, "CAD", "加元"},
    {9, "KRW", "韩元"},     {10, "MYR", "林吉特"}, {hostLib::kCurrencyBase, "BASE", "基础币种"},
};

const CurrencyEntry* ByNumber(int number) {
    for (const CurrencyEntry& e : kCurrencies) {
        if (e.number == number) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

int g_CurrencyServer2Local(const std::string& code) {
    for (const CurrencyEntry& e : kCurrencies) {
        if (strcasecmp(code.c_str(), e.code) == 0 &&
            code.size() == std::char_traits<char>::length(e.code)) {
            return e.number;
        }
    }
    return hostLib::kCurrencyUnknown;
}

std::string g_CurrencyLocal2Server(int currency) {
    const CurrencyEntry* e = ByNumber(currency);
    return e ? e->code : "";
}

std::string g_getCurrencyName(int currency) {
    const CurrencyEntry* e = ByNumber(currency);
    return e ? e->name : "";
}

int64_t g_PriceServer2Local(int64_t price, const std::string&) {
    return price;
}
