#include "settings/Validate.h"

#include "common/Catalogue.h"
#include "settings/PartitionSizes.h"
#include "settings/PathChecks.h"
#include "settings/TempFolderCheck.h"

#include <array>
#include <string_view>

namespace quillmarsh {

namespace {

constexpr int kWindowWidth = 152;
constexpr int kWindowHeight = 356;

bool isAcceptedVerbosity(const std::string& name) {
    // "na" is a level but never a setting: logging is switched off by its own flag.
    constexpr std::array<std::string_view, 4> kAccepted{"essential", "minimal", "standard", "full"};
    for (std::string_view accepted : kAccepted) {
        if (name == accepted) {
            return true;
        }
    }
    return false;
}

// Negative values count as too large, as they would when compared as unsigned numbers.
void limitTransparency(int& level) {
    if (static_cast<unsigned>(level) > 10U) {
        level = 0;
    }
}

template <typename Number>
void replaceUnknown(std::string& name, const NameTable<Number>& table, const char* fallback) {
    if (table.lookup(name) == Number{}) {
        name = fallback;
    }
}

} // namespace

void validate(Parameters& s, ScreenSize screen, bool probeTempFolder) {
    if (s.wipingPassCounter < 1 || s.wipingPassCounter > 5) {
        s.wipingPassCounter = 3;
    }
    if (!isAcceptedVerbosity(s.logVerboseLevelParam)) {
        s.logVerboseLevelParam = "minimal";
    }
    checkLogPath(s.logFilename);
    checkReaderPath(s.textReaderPath);
    limitTransparency(s.transparencyZoomedIn);
    limitTransparency(s.transparencyZoomedOut);
    if (s.mainModality < kModeEncryption || s.mainModality > kModeDigest) {
        s.mainModality = kModeAutomatic;
    }
    if (s.startupCoordX < -kWindowWidth || s.startupCoordX > screen.width) {
        s.startupCoordX = (screen.width - kWindowWidth) / 2;
    }
    if (s.startupCoordY < -kWindowHeight || s.startupCoordY > screen.height) {
        s.startupCoordY = (screen.height - kWindowHeight) / 2;
    }
    const PartitionSizes sizes = correctPartitionSizes(s.cHunkThreasholdInMB, s.cHunkSizeInMB);
    s.cHunkThreasholdInMB = sizes.thresholdMb;
    s.cHunkSizeInMB = sizes.blockSizeMb;
    if (probeTempFolder) {
        checkTempFolder(s.tempPath);
    }
    const DigestCatalogue digests;
    const CompressionCatalogue compressions;
    const CipherCatalogue ciphers;
    replaceUnknown(s.digestAlgorithm, digests.digests, "sha1");
    replaceUnknown(s.algorithmCompression, compressions.compressions, "zstd");
    replaceUnknown(s.levelCompression, compressions.levels, "normal");
    replaceUnknown(s.encryptionAlgorithm, ciphers.ciphers, "aes");
    replaceUnknown(s.keyLengthEncryption, ciphers.keyLengths, "256");
    replaceUnknown(s.operationMode, ciphers.modes, "cbc");
    replaceUnknown(s.digestForEncryption, digests.digests, "sha3-512");
}

} // namespace quillmarsh
