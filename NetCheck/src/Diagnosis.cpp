#include "Diagnosis.h"

#include <set>

#include "StopSignal.h"

namespace netcheck {

IDiagnosisSink::~IDiagnosisSink() = default;

void RunDiagnosis(const TargetMap& targets,
                  const std::string& logPath,
                  const StopSignal& stop,
                  const SCheckOptions& options,
                  IDiagnosisSink& sink) {
    if (targets.empty()) {
        sink.Report(kCodeNoTargets, kNoTargetsText);
        return;
    }
    std::set<std::string> traced;
    for (const auto& [name, target] : targets) {
        const EProbe probe = ProbeTcp(target.Address, target.Port, stop, options.ProbeWaitMs);
        if (probe == EProbe::kStopped || stop.Stopped()) {
            return;
        }
        if (probe == EProbe::kReachable) {
            if (!sink.Report(kCodeReachable, name)) {
                return;
            }
            continue;
        }
        if (traced.insert(target.Address).second) {
            if (!sink.Report(kCodeTracing, name)) {
                return;
            }
            const ECapture capture = RunCapture(target.Address, logPath, stop, options.Capture);
            if (capture == ECapture::kStopped) {
                return;
            }
            if (capture == ECapture::kPipeFailed && !sink.Prompt(kPipeFailedText)) {
                return;
            }
            if (capture == ECapture::kSpawnFailed && !sink.Prompt(kSpawnFailedText)) {
                return;
            }
        }
        if (!sink.Report(kCodeUnreachable, name)) {
            return;
        }
    }
}

}  // namespace netcheck
