// The worker of one check: probes every target in name order, traces each unreachable address
// once, and reports every step to the dialog through the sink, whose calls block until the dialog
// has handled them (or the check stopped).
#pragma once

#include <string>

#include "Capture.h"
#include "Probe.h"
#include "Targets.h"

namespace netcheck {

class StopSignal;

// The result codes the dialog handles, as the worker reports them.
enum EResultCode : int {
    kCodeUnreachable = 0,  // text: the server's name
    kCodeReachable = 1,    // text: the server's name
    kCodeNoTargets = 2,    // text: kNoTargetsText
    kCodeTracing = 3,      // text: the server's name
};

inline constexpr char kNoTargetsText[] = "未发现IP记录";
inline constexpr char kPipeFailedText[] = "Error on CreatePipe()!";
inline constexpr char kSpawnFailedText[] = "Error On CreateProcess()!";

class IDiagnosisSink {
public:
    virtual ~IDiagnosisSink();
    // Hands a result to the dialog and waits until it was handled; false when the check stopped
    // first (the result is then dropped).
    virtual bool Report(int code, const std::string& text) = 0;
    // Shows a message box on the dialog's thread and waits until it was closed; false when the
    // check stopped first.
    virtual bool Prompt(const std::string& text) = 0;
};

struct SCheckOptions {
    int ProbeWaitMs = kProbeWaitMs;
    SCaptureOptions Capture;
};

void RunDiagnosis(const TargetMap& targets,
                  const std::string& logPath,
                  const StopSignal& stop,
                  const SCheckOptions& options,
                  IDiagnosisSink& sink);

}  // namespace netcheck
