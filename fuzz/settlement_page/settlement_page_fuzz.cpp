// Builds the settlement page of an arbitrary template and statement. The input is pieces split at
// NUL bytes: the template, then the texts of the statement (names, instrument ids, trade numbers,
// comments); the first 64 bytes of the input also give the numbers (amounts, prices, decimals,
// rates, times) and the number of lines of each kind (0 to 3).
//
// Every text of the statement begins with the byte 0x01 and '<'; the input's own 0x01 bytes are
// dropped, so neither the template nor the rest of a text holds one. A page holding 0x01 followed
// by '<' therefore carries a value that was not escaped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settlement/SettlementHtml.h"

namespace {

class Facts : public settlement::ProductFacts {
public:
    int ExchangeNo(const std::string& product) const override {
        return product.empty() ? 0 : static_cast<unsigned char>(product.back()) % 8;
    }
    bool IsDomestic(const std::string& product) const override {
        return !product.empty() && (product.back() & 1) != 0;
    }
};

// Reads numbers from the input's first bytes, cycling.
class Numbers {
public:
    Numbers(const uint8_t* data, size_t size) : data_(data), size_(size < 64 ? size : 64) {}
    uint8_t Byte() { return size_ == 0 ? 0 : data_[at_++ % size_]; }
    int64_t Int64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v = v << 8 | Byte();
        }
        return static_cast<int64_t>(v);
    }
    double Double() {
        const int64_t bits = Int64();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    int Small() { return static_cast<int8_t>(Byte()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class Texts {
public:
    explicit Texts(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    std::string Next() {
        std::string piece = pieces_.empty() ? std::string() : pieces_[at_++ % pieces_.size()];
        return "\x01<" + piece;
    }

private:
    std::vector<std::string> pieces_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            pieces.emplace_back();
        } else if (data[i] != 1) {
            pieces.back() += static_cast<char>(data[i]);
        }
    }
    const std::string templateText = pieces.front();
    pieces.erase(pieces.begin());
    Texts texts(std::move(pieces));
    Numbers n(data, size);

    SettlementList list;
    list.Name = texts.Next();
    list.UserName = texts.Next();
    list.TradingDay = static_cast<unsigned>(n.Int64());
    list.Type = n.Small();
    list.BaseCurrency = n.Small();
    list.OpeningCapital = n.Int64();
    list.SettledMargin = n.Int64();
    list.Quality = n.Small();
    list.WinByExit = n.Int64();
    list.WinByPosition = n.Int64();
    list.SettledCommission = n.Int64();
    const uint8_t counts = n.Byte();
    for (int i = 0; i < (counts & 3); ++i) {
        qvEngine::RefPtr<SettlementTrade> t = new SettlementTrade;
        t->InstrumentId = texts.Next();
        t->ProductCode = texts.Next();
        t->TradeNo = texts.Next();
        t->Price = n.Int64();
        t->DecInPrice = n.Small();
        t->ExchangeRate = n.Double();
        t->Commission = n.Double();
        t->CloseProfit = n.Int64();
        t->IsBuy = n.Byte() & 1;
        t->IsOpen = n.Byte() & 1;
        t->TradeTime = static_cast<unsigned>(n.Int64());
        list.Trades.push_back(t);
    }
    for (int i = 0; i < (counts >> 2 & 3); ++i) {
        qvEngine::RefPtr<SettlementPosition> p = new SettlementPosition;
        p->InstrumentId = texts.Next();
        p->ProductCode = texts.Next();
        p->Cost = n.Int64();
        p->DecInPrice = n.Small();
        p->ExchangeRate = n.Double();
        p->Margin = n.Int64();
        p->WinByPosition = n.Int64();
        p->CreatedAt = static_cast<unsigned>(n.Int64());
        list.Positions.push_back(p);
    }
    for (int i = 0; i < (counts >> 4 & 3); ++i) {
        qvEngine::RefPtr<SCapChanges> c = new SCapChanges;
        c->Amount = n.Int64();
        c->Currency = n.Small();
        c->Comment = texts.Next();
        list.CapitalChanges.push_back(c);
        qvEngine::RefPtr<SCreditChanges> credit = new SCreditChanges;
        credit->Amount = n.Int64();
        credit->Comment = texts.Next();
        list.CreditChanges.push_back(credit);
    }
    for (int i = 0; i < (counts >> 6 & 3); ++i) {
        qvEngine::RefPtr<SCurrencyDetail> d = new SCurrencyDetail;
        d->Currency = n.Small();
        d->WinByExit = n.Int64();
        d->Commission = n.Int64();
        list.CurrencyDetails.push_back(d);
    }

    settlement::CSettlementDoc doc;
    doc.SetTemplate(templateText);
    settlement::FillSettlementDoc(list, texts.Next(), doc, Facts());
    const std::string page = doc.Document();
    if (page.find("\x01<") != std::string::npos) {
        std::fprintf(stderr, "a value reached the page unescaped\n");
        std::abort();
    }
    return 0;
}
