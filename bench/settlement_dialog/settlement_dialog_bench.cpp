// The settlement dialog's page view on the offscreen platform.
//
// BM_ShowPage/N: the page of a statement of N trades (and N/10 positions) handed to the
// QTextBrowser of a dialog about to open, the dialog shown, the page laid out to its end and the
// visible part drawn once. Goal: 1,000 trades under 1 s.
//
// BM_ShowPlainText/N: the baseline of the same run: the same visible text handed to the same view
// as plain text, shown, laid out and drawn the same way (what showing that much text costs at
// least).
//
// BM_OpenDialog/N: the dialog's whole initialisation (page built from the template, handed over,
// laid out), for the figure the user waits for.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdlib>
#include <memory>

#include "LargeStatement.h"
#include "SettlementEditDlg.h"
#include "qvEngine/session/CommandTypes.h"

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "bench_settlement_dialog";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(argc, argv);
    return application;
}

client::SettlementSource Source(const SettlementList& statement) {
    client::SettlementSource source;
    source.List = [&statement] { return &statement; };
    source.Confirm = [](int) { return static_cast<int>(CMD_RET_SENT); };
    source.Company = [] { return std::string(client::kDefaultCompany); };
    source.TemplatePath = SETTLEMENT_TEMPLATE;
    return source;
}

// Lays the whole document out (up to its last block) and draws what the view shows.
void LayOutAndDraw(QTextBrowser* view) {
    QTextDocument* document = view->document();
    const QRectF last = document->documentLayout()->blockBoundingRect(document->lastBlock());
    benchmark::DoNotOptimize(last);
    benchmark::DoNotOptimize(view->viewport()->grab());
}

void Show(benchmark::State& state, bool html) {
    Application();
    const SettlementList statement = benchSupport::LargeStatement(static_cast<int>(state.range(0)));
    QString page;
    QString text;
    {
        client::CSettlementEditDlg built(Source(statement));
        if (!built.OnInitDialog()) {
            std::abort();
        }
        page = QString::fromStdString(built.Page());
        text = built.Browser()->toPlainText();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<client::CSettlementEditDlg>(Source(statement));
        state.ResumeTiming();
        if (html) {
            dialog->Browser()->ShowPage(page);
        } else {
            dialog->Browser()->setPlainText(text);
        }
        dialog->show();
        QApplication::processEvents();
        LayOutAndDraw(dialog->Browser());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.counters["text_chars"] = static_cast<double>(text.size());
}

void BM_ShowPage(benchmark::State& state) {
    Show(state, true);
}
BENCHMARK(BM_ShowPage)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ShowPlainText(benchmark::State& state) {
    Show(state, false);
}
BENCHMARK(BM_ShowPlainText)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OpenDialog(benchmark::State& state) {
    Application();
    const SettlementList statement = benchSupport::LargeStatement(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        client::CSettlementEditDlg dialog(Source(statement));
        dialog.OnInitDialog();
        dialog.show();
        QApplication::processEvents();
        LayOutAndDraw(dialog.Browser());
    }
}
BENCHMARK(BM_OpenDialog)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
