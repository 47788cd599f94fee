// A simulator child process as the end-to-end starters run it: python3 started without a shell,
// its stdin and stdout piped to the test, its stderr in a file, ended by closing its stdin.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include <json/value.h>

namespace qvsim {

struct SChild {
    pid_t Pid = -1;
    int Stdin = -1;   // write end of the child's stdin
    int Stdout = -1;  // read end of the child's stdout
};

// Starts "python3 words..." (the interpreter the build found, by its path; argument vector) with
// stderr into stderrPath (0600).
bool SpawnPython(const std::vector<std::string>& words,
                 const std::string& stderrPath,
                 SChild* child,
                 std::string* error);

// Reads the child's stdout up to its first line that starts with "READY": that line in *ready,
// the lines before it in *earlier. Waits as long as the child lives: false as soon as it ends (or
// its output does) without that line.
bool ReadReadyLine(const SChild& child,
                   std::string* ready,
                   std::vector<std::string>* earlier,
                   std::string* error);

// Closes the child's stdin, waits up to wait for its stdout to end, kills it otherwise and reaps
// it. Safe to repeat.
void EndChild(SChild& child, std::chrono::milliseconds wait);

// The JSON objects of a record file, one per line (lines still being written are skipped), all of
// them or those whose "event" is event.
std::vector<Json::Value> ReadRecords(const std::string& path, const std::string& event);

std::string ReadWholeFile(const std::string& path);

}  // namespace qvsim
