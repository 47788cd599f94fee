// Signed scripts and installers checked as their bytes arrive.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

#include "TestSigner.h"
#include "upgrader/Signature.h"

namespace {

using upgrader::SignedKind;
using upgrader::VerifyResult;
using upgraderTest::Signer;

VerifyResult Check(SignedKind kind,
                   const std::string& file,
                   const upgrader::PublicKey& key,
                   const std::string& running,
                   size_t piece) {
    upgrader::SignedFileCheck check(kind);
    for (size_t at = 0; at < file.size(); at += piece) {
        check.Feed(file.data() + at, std::min(piece, file.size() - at));
    }
    return check.Finish(key, running);
}

TEST(UpgraderSignature, SignedFilesVerifyInPiecesOfAnySize) {
    const Signer signer;
    const std::string content = "version = \"1.2\"\n" + std::string(3000, 'x') + "\n";
    const std::string script = signer.Script(content, "1.2");
    const std::string installer = signer.Installer(std::string(5000, '\x01'), "2.0.0.1");
    for (const size_t piece :
         {size_t{1}, size_t{7}, size_t{103}, size_t{104}, size_t{258}, size_t{10240}}) {
        EXPECT_EQ(Check(SignedKind::kScript, script, signer.Public(), "1.1", piece),
                  VerifyResult::kOk)
            << piece;
        EXPECT_EQ(Check(SignedKind::kInstaller, installer, signer.Public(), "2.0.0.0", piece),
                  VerifyResult::kOk)
            << piece;
    }
    // Without the last "\n", and a script that is its signature line alone.
    EXPECT_EQ(
        Check(SignedKind::kScript, script.substr(0, script.size() - 1), signer.Public(), "1.1", 5),
        VerifyResult::kOk);
    EXPECT_EQ(Check(SignedKind::kScript, signer.Script("", "1.2"), signer.Public(), "1.1", 5),
              VerifyResult::kOk);
}

TEST(UpgraderSignature, RefusesChangesOtherKindsOtherKeysReplaysAndMissingSignatures) {
    const Signer signer;
    const Signer other;
    const std::string content = "version = \"1.2\"\nprint('x')\n";
    const std::string script = signer.Script(content, "1.2");
    std::string changed = script;
    changed[3] ^= 1;
    std::string longLine = content + "-- " + std::string(300, 'y');
    const struct {
        const char* name;
        SignedKind kind;
        std::string file;
        const Signer* key;
        std::string running;
        VerifyResult result;
    } cases[] = {
        {"changed byte", SignedKind::kScript, changed, &signer, "1.1", VerifyResult::kBadSignature},
        {"other key", SignedKind::kScript, script, &other, "1.1", VerifyResult::kBadSignature},
        {"installer statement in a script", SignedKind::kScript,
         signer.Script(content, "1.2", SignedKind::kInstaller), &signer, "1.1",
         VerifyResult::kBadSignature},
        {"same version", SignedKind::kScript, script, &signer, "1.2", VerifyResult::kNotNewer},
        {"older version", SignedKind::kScript, script, &signer, "1.10", VerifyResult::kNotNewer},
        {"no signature line", SignedKind::kScript, content, &signer, "1.1",
         VerifyResult::kNoSignature},
        {"last line too long", SignedKind::kScript, longLine, &signer, "1.1",
         VerifyResult::kNoSignature},
        {"signature cut", SignedKind::kScript, script.substr(0, script.size() - 5), &signer, "1.1",
         VerifyResult::kNoSignature},
        {"script as installer", SignedKind::kInstaller, script, &signer, "1.1",
         VerifyResult::kNoSignature},
        {"installer too short", SignedKind::kInstaller, "QVSIGN01", &signer, "1.1",
         VerifyResult::kNoSignature},
        {"installer replayed", SignedKind::kInstaller, signer.Installer("abc", "2.0"), &signer,
         "2.0.0.0", VerifyResult::kNotNewer},
        {"installer changed", SignedKind::kInstaller,
         "x" + signer.Installer("abc", "3.0").substr(1), &signer, "2.0",
         VerifyResult::kBadSignature},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Check(c.kind, c.file, c.key->Public(), c.running, 64), c.result) << c.name;
    }
}

TEST(UpgraderSignature, ComparesDottedVersionsByTheirNumbers) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"1.0.0.10", "1.0.0.9", 1},
                 {"1.0", "1.0.0.0", 0},
                 {"0.0.0.0001", "0.0.0.1", 0},
                 {"2", "10", -1},
                 {"1.0.1", "1.0", 1},
                 {"1.0a", "1.0b", -1},
                 {"99999999999999999999.1", "99999999999999999999.0", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(upgrader::CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(upgrader::CompareVersions(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
}

}  // namespace
