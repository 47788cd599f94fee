// Random opens and closes of lots against a plain model of the same bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "TradingMarket.h"
#include "qvEngine/records/SPositionInfo.h"

namespace {

using qvEngine::CContract;
using qvEngine::SPos;
using qvEngine::SPositionInfo;

struct ModelLot {
    std::string contract;
    int64_t volume;
    int64_t frozen;
    int64_t margin;
    int64_t commission;
    int64_t price;
};

// Cents of one lot moved by `move` price units, rounded half away from zero.
int64_t ModelCents(int64_t move, int64_t multiplier, int decimals) {
    const int64_t amount = move * multiplier;
    if (decimals <= 2) {
        return amount * (decimals == 0 ? 100 : decimals == 1 ? 10 : 1);
    }
    return std::llround(static_cast<double>(amount) / std::pow(10.0, decimals - 2));
}

class PositionPropertyTest : public ::testing::TestWithParam<uint64_t>,
                             protected WithTradingMarket {};

TEST_P(PositionPropertyTest, ClosesMatchTheModelAndConserveMoney) {
    std::mt19937_64 random(GetParam());
    auto pick = [&](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    struct Instrument {
        const char* code;
        int64_t multiplier;
        int decimals;
    };
    const Instrument instruments[] = {{"rb2410", 10, 0}, {"x2409", 5, 3}, {"if2406", 300, 1}};
    const Instrument& instrument = instruments[pick(0, 2)];
    const int direction = static_cast<int>(pick(-1, 1));

    SPositionInfo position(SPos(instrument.code, direction));
    std::vector<ModelLot> model;
    int64_t opened_margin = 0, opened_commission = 0;
    int64_t released_margin = 0, released_commission = 0;
    int next_contract = 0;

    for (int step = 0; step < 3000; ++step) {
        if (model.empty() || pick(0, 2) == 0) {
            // Contract numbers repeat now and then: a close takes the first lot of a number.
            const std::string contract =
                "C" + std::to_string(pick(0, 3) == 0 ? pick(0, next_contract) : ++next_contract);
            ModelLot lot{contract,           pick(0, 40),     pick(-2, 10),
                         pick(-500, 100000), pick(-50, 5000), pick(1, 500000)};
            SPositionInfo::Detail detail;
            detail.ContractNo = lot.contract;
            detail.Volume = static_cast<uint32_t>(lot.volume);
            detail.FrozenVolume = static_cast<int>(lot.frozen);
            detail.Margin = lot.margin;
            detail.Commission = lot.commission;
            detail.Price = lot.price;
            position.Open(detail);
            model.push_back(lot);
            opened_margin += lot.margin;
            opened_commission += lot.commission;
            continue;
        }

        std::vector<CContract> contracts;
        for (int64_t n = pick(0, 4); n > 0; --n) {
            const bool known = pick(0, 5) != 0;
            const std::string number =
                known ? model[static_cast<size_t>(pick(0, static_cast<int64_t>(model.size()) - 1))]
                            .contract
                      : "unknown";
            contracts.push_back({number, static_cast<uint32_t>(pick(0, 15))});
        }
        const int64_t price = pick(1, 500000);

        // The model.
        int64_t want_volume = 0, want_margin = 0, want_commission = 0, want_gain = 0;
        for (const CContract& c : contracts) {
            want_volume += c.Volume;
            auto lot = std::find_if(model.begin(), model.end(),
                                    [&](const ModelLot& l) { return l.contract == c.ContractNo; });
            if (lot == model.end()) {
                continue;
            }
            const int64_t v = c.Volume;
            const int64_t old = lot->volume;
            lot->volume = std::max<int64_t>(old - v, 0);
            if (lot->frozen != 0) {
                lot->frozen = std::max<int64_t>(lot->frozen - v, 0);
            }
            const int64_t move = direction == 1   ? price - lot->price
                                 : direction == 0 ? lot->price - price
                                                  : 0;
            want_gain += ModelCents(move, instrument.multiplier, instrument.decimals) * v;
            if (lot->volume > 0) {
                want_margin += lot->margin / old * v;
                want_commission += lot->commission / old * v;
                lot->margin -= lot->margin / old * v;
                lot->commission -= lot->commission / old * v;
            } else {
                want_margin += lot->margin;
                want_commission += lot->commission;
                model.erase(lot);
            }
        }

        const int64_t margin_before = position.Margin();
        const int64_t commission_before = position.Commission();
        int volume;
        int64_t margin, commission, gain;
        position.Close(contracts, price, volume, margin, commission, gain);
        released_margin += margin;
        released_commission += commission;

        ASSERT_EQ(volume, want_volume) << "step " << step;
        ASSERT_EQ(margin, want_margin) << "step " << step;
        ASSERT_EQ(commission, want_commission) << "step " << step;
        ASSERT_EQ(gain, want_gain) << "step " << step;
        // Money is conserved: what was released and what stayed add up to what was there.
        ASSERT_EQ(margin + position.Margin(), margin_before) << "step " << step;
        ASSERT_EQ(commission + position.Commission(), commission_before) << "step " << step;

        ASSERT_EQ(position.Details.size(), model.size()) << "step " << step;
        int64_t model_volume = 0;
        for (size_t i = 0; i < model.size(); ++i) {
            const SPositionInfo::Detail& d = position.Details[i];
            ASSERT_EQ(d.ContractNo, model[i].contract);
            ASSERT_EQ(static_cast<int64_t>(d.Volume), model[i].volume);  // never wrapped below 0
            ASSERT_EQ(d.FrozenVolume, model[i].frozen);
            ASSERT_EQ(d.Margin, model[i].margin);
            ASSERT_EQ(d.Commission, model[i].commission);
            model_volume += model[i].volume;
        }
        ASSERT_EQ(static_cast<int64_t>(position.Volume()), model_volume);

        const int64_t last = pick(-10, 500000);
        int64_t want_gross = 0;
        for (const ModelLot& lot : model) {
            const int64_t move = last <= 0        ? 0
                                 : direction != 0 ? last - lot.price
                                                  : lot.price - last;
            want_gross += ModelCents(move, instrument.multiplier, instrument.decimals) * lot.volume;
        }
        ASSERT_EQ(position.GrossGain(last), want_gross) << "step " << step;
    }
    EXPECT_EQ(released_margin + position.Margin(), opened_margin);
    EXPECT_EQ(released_commission + position.Commission(), opened_commission);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds,
                         PositionPropertyTest,
                         ::testing::Values(1u, 7u, 20240617u, 0xC0FFEEu, 99991231u, 42u));

}  // namespace
