// Feeds arbitrary client.cfg texts and trading-model names to the problem report's rules: the text
// before the first NUL byte is client.cfg, the rest the model's name. The subjects never hold a
// control character, and the archive name is always one plain file name ending in ".zip".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "ReportFacts.h"

namespace {

void Check(bool ok, const char* what, const std::string& text) {
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", what, text.c_str());
        std::abort();
    }
}

bool HasControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string config = input.substr(0, split);
    const std::string model = split == std::string::npos ? std::string() : input.substr(split + 1);
    const faultmail::ClientFacts facts = faultmail::ClientFactsFromText(config);
    Check(!HasControl(faultmail::ReportSubject(facts)), "control in subject", config);
    Check(!HasControl(faultmail::ScriptSubject(facts, model)), "control in script subject", model);
    std::tm day{};
    day.tm_mon = size % 12;
    day.tm_mday = 1 + static_cast<int>(size % 31);
    for (const std::string& user : {facts.User, model}) {
        const std::string name = faultmail::ArchiveName(user, day, 4242);
        Check(name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0, "suffix", name);
        Check(name.find_first_of("/\\:\"'") == std::string::npos, "separator or quote", name);
        Check(name.find("..") == std::string::npos, "dot dot", name);
        Check(!HasControl(name), "control in name", name);
        Check(name.size() <= 64 + 20, "length", name);
    }
    if (faultmail::IsPlainScriptName(model)) {
        Check(model.find_first_of("/\\:") == std::string::npos &&
                  model.find("..") == std::string::npos,
              "script name", model);
    }
    return 0;
}
