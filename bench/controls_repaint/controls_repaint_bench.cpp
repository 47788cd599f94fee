// Repaints a log-in-like dialog of skinned controls (background, two edits, a combo box, a check
// box, five buttons) into an image, with the picture cache and without it (every paint loads its
// PNG files from disk again). Counter: the uncached time over the cached one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "clientControls/BmpCheckBox.h"
#include "clientControls/PngButton.h"
#include "clientControls/PngComboBox.h"
#include "clientControls/PngEdit.h"
#include "clientControls/PngPaint.h"
#include "qvEngine/ProgramFolder.h"

namespace {

QString Qpz(const char* name) {
    return QString::fromStdString(qvEngine::ProgramFolder()) + "/skin/QPZ/" + QString(name);
}

class Dialog : public QWidget {
public:
    Dialog() {
        resize(660, 366);
        auto button = [this](const char* n, const char* h, const char* p, const char* d, QRect r) {
            auto* b = new CPngButton(this);
            b->SetImages(Qpz(n), Qpz(h), Qpz(p), Qpz(d));
            b->setGeometry(r);
        };
        button("登录按钮.png", "登录按钮划过.png", "登录按钮按下.png", "登录按钮禁用.png",
               QRect(380, 251, 272, 58));
        button("关闭常态.png", "关闭划过.png", "关闭按下.png", "关闭常态.png",
               QRect(630, 4, 24, 24));
        button("最小化.png", "最小化划过.png", "最小化按下.png", "最小化.png",
               QRect(605, 4, 24, 24));
        button("脱机.png", "脱机划过.png", "脱机按下.png", "脱机.png", QRect(554, 4, 45, 24));
        button("配置.png", "配置划过.png", "配置按下.png", "配置.png", QRect(508, 4, 45, 24));
        for (int i = 0; i < 2; ++i) {
            auto* edit = new CPngEdit(this);
            edit->setGeometry(390, 80 + 52 * i, 254, 36);
            edit->SetImages(Qpz("输入框.png"), Qpz("输入框高亮.png"),
                            Qpz(i == 0 ? "用户名icon.png" : "密码icon.png"));
            edit->SetupTextArea();
        }
        CPngComboBox* combo = CPngComboBox::Create(
            QRect(390, 218, 254, 36), this,
            {Qpz("输入框.png"), Qpz("输入框高亮.png"), Qpz("icon-模式.png"), Qpz("下三角.png"),
             Qpz("下三角划过.png"), Qpz("下三角按下.png"), Qpz("登录模式展开底版head.png"),
             Qpz("登录模式展开底版body.png"), Qpz("登录模式展开底版tail.png"), Qpz("上三角.png"),
             Qpz("上三角按下.png"), Qpz("上三角划过.png")});
        if (combo != nullptr) {
            combo->AddString("标准界面");
            combo->SetCurSel(0);
        }
        auto* box = new CBmpCheckBox(this);
        box->SetImages(Qpz("勾选框.png"), Qpz("勾选框选中.png"));
        box->setText("记住账户");
        box->setGeometry(390, 188, 100, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawPngFile(painter, rect(), Qpz("BG.png"));
        DrawPngFile(painter, QRect(90, 105, 173, 180), Qpz("LOGO.png"));
    }
};

QApplication& Application() {
    static int argc = 1;
    static char name[] = "controls_repaint_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(argc, argv);
    return application;
}

double g_cached_ns = 0;

void Repaint(benchmark::State& state, bool cache) {
    Application();
    clientControls::SetPictureCache(cache);
    Dialog dialog;
    QImage target(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    dialog.render(&target);  // warms the cache and the fonts
    for (auto _ : state) {
        dialog.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    clientControls::SetPictureCache(true);
}

void BM_RepaintCached(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    Repaint(state, true);
    const double elapsed =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_cached_ns = elapsed / static_cast<double>(state.iterations());
    state.counters["ms_per_repaint"] = g_cached_ns / 1e6;
}

void BM_RepaintUncached(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    Repaint(state, false);
    const double elapsed =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double per = elapsed / static_cast<double>(state.iterations());
    state.counters["ms_per_repaint"] = per / 1e6;
    if (g_cached_ns > 0) {
        state.counters["uncached_over_cached"] = per / g_cached_ns;
    }
}

BENCHMARK(BM_RepaintCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintUncached)->Unit(benchmark::kMillisecond);

}  // namespace
