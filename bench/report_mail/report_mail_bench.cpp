// The problem report's costs: packing a 50 MiB log folder into the zip archive (libarchive, the
// way the mailer packs it) against zlib deflating the same bytes as one stream at the same level
// (the cost of compression alone), and the whole send to the simulated SMTP sink on loopback
// (pack, compose, TLS, upload) against packing alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MailFile.h"
#include "ReportFolder.h"
#include "SimProcess.h"
#include "mailKit/SmtpConnection.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kLogBytes = 50u << 20;
constexpr int kDayLogs = 20;

// A scratch data folder with kDayLogs day logs of client-like lines, kLogBytes in all.
class LogFolder {
public:
    LogFolder() {
        char path[] = "/tmp/report-bench-XXXXXX";
        root_ = mkdtemp(path);
        fs::create_directories(root_ + "/log");
        files_ = {root_, root_ + "/tmp_1", "bench_1218_1.zip"};
        faultmail::MakeFreshFolder(files_.TempFolder);
        unsigned seed = 12345;
        for (int day = 0; day < kDayLogs; ++day) {
            std::string text;
            while (text.size() < kLogBytes / kDayLogs) {
                seed = seed * 1103515245u + 12345u;
                text += "[2026-12-" + std::to_string(10 + day) +
                        " 09:" + std::to_string(10 + seed % 50) + ":" +
                        std::to_string(10 + seed % 49) + "." + std::to_string(100 + seed % 900) +
                        "] [Trader ] [委托回报 " + std::to_string(seed % 100000) + " 价格 " +
                        std::to_string(3000 + seed % 700) + ".0 数量 " +
                        std::to_string(1 + seed % 20) + " 状态 " + std::to_string(seed % 6) + "]\n";
            }
            all_ += text;
            std::ofstream(root_ + "/log/" + std::to_string(20261210 + day) + ".log",
                          std::ios::binary)
                << text;
        }
    }
    ~LogFolder() { fs::remove_all(root_); }
    const faultmail::ReportFiles& files() const { return files_; }
    const std::string& all() const { return all_; }
    const std::string& root() const { return root_; }

private:
    std::string root_;
    faultmail::ReportFiles files_;
    std::string all_;
};

LogFolder& Folder() {
    static LogFolder folder;
    return folder;
}

void BM_PackLogFolder(benchmark::State& state) {
    LogFolder& folder = Folder();
    for (auto _ : state) {
        const faultmail::PackOutcome outcome = faultmail::PackReport(folder.files());
        if (outcome.Result != faultmail::PackResult::kPacked) {
            state.SkipWithError("packing failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(folder.all().size()));
}

void BM_DeflateOneStream(benchmark::State& state) {
    LogFolder& folder = Folder();
    std::string out(compressBound(folder.all().size()), '\0');
    for (auto _ : state) {
        uLongf size = out.size();
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(folder.all().data()), folder.all().size(),
                  Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(folder.all().size()));
}

void BM_PackAndSendToSink(benchmark::State& state) {
    LogFolder& folder = Folder();
    std::string error;
    const std::string ca = folder.root() + "/ca.pem";
    auto sink = qvsim::CSimProcess::Start(
        "smtp_sink.py", {"--user", "mailer", "--password", "bench-pass", "--ca-out", ca}, &error);
    if (!sink) {
        state.SkipWithError(error.c_str());
        return;
    }
    mailKit::MailServer server;
    server.Host = "127.0.0.1";
    server.Port = sink->Port();
    server.User = "mailer";
    server.Password = "bench-pass";
    server.CaFile = ca;
    for (auto _ : state) {
        faultmail::PackReport(folder.files());
        mailKit::MailMessage message;
        message.FromAddress = "report@test";
        message.To = {"support@test"};
        message.Subject = "[bench][1][t]";
        message.Body = "bench";
        mailKit::MailAttachment archive{
            folder.files().ArchiveName, "application/zip",
            faultmailtest::ReadWholeFile(faultmail::ArchivePath(folder.files()))};
        message.Attachments.push_back(std::move(archive));
        if (mailKit::SendMail(server, message).Status != mailKit::MailStatus::kOk) {
            state.SkipWithError("send failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(folder.all().size()));
}

BENCHMARK(BM_PackLogFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeflateOneStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackAndSendToSink)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
