#include "settings/Parameters.h"

#include "common/Catalogue.h"
#include "platform/SystemPaths.h"
#include "settings/DefaultLogPath.h"

#include <algorithm>

namespace quillmarsh {

Parameters::Parameters(ScreenSize screen) {
    setFactoryDefaults(screen);
}

void Parameters::setFactoryDefaults(ScreenSize screen) {
    turnOnWipingforTempFiles = false;
    fileFormat = FileFormat::Compatible;
    filenameMangling = false;
    filenameExtension = true;
    keepOriginalFileAfterEncDec = false;
    forceFileAttribToNorm = false;
    restoreLastWriteFileAttrib = true;
    wipingPassCounter = 3;
    recursiveSubdirectory = true;
    caseSensitiveSearchMode = false;
    includeSearchPattern = L".*";
    excludeSearchPattern.clear();
    turnOnFileLogging = true;
    logVerboseLevelParam = "minimal";
    verbosityLevel = 2;
    automaticOpenLogOnError = true;
    deleteLogFileOnExit = false;
    logFilename = defaultLogPath();
    textReaderPath = defaultTextReader();
    encryptionAlgorithm = "aes";
    cipherId = kCipherAes;
    keyLengthEncryption = "256";
    keyLengthBytes = 32;
    operationMode = "cbc";
    modeId = kModeCbc;
    digestForEncryption = "sha3-512";
    encryptionDigestId = kDigestSha3_512;
    applyCompressionBeforeEnc = true;
    algorithmCompression = "zstd";
    compressionId = kCompressionZstd;
    levelCompression = "normal";
    compressionLevel = 5;
    caseSensitiveSearchingCompressionMode = false;
    encryptWithoutCompressionList = L".+(zip|rar|gz|bz|bz2|ace|aes|cab)";
    digestAlgorithm = "sha1";
    digestId = kDigestSha1;
    compatibilityMode = true;
    useMultithreading = true;
    useCHUNKing = false;
    cHunkSizeInMB = 10;
    cHunkThreasholdInMB = 100;
    tempPath = systemTempFolder();
    alwaysStayOnTop = true;
    restoreFactorySettings = false;
    startUpMinimized = false;
    transparencyZoomedIn = 0;
    transparencyZoomedOut = 0;
    mainModality = kModeAutomatic;
    startupCoordX = (screen.width - 152) / 2;
    startupCoordY = (screen.height - 356) / 2;
    showNormal = true;
    password.clear();
    passwordRetyped.clear();
    verbosityNames = {{"na", 0}, {"essential", 1}, {"minimal", 2}, {"standard", 3}, {"full", 4}};
    resolve();
}

void Parameters::resolve() {
    if (turnOnFileLogging) {
        auto it = verbosityNames.find(logVerboseLevelParam);
        verbosityLevel = it == verbosityNames.end() ? 0 : it->second;
    } else {
        verbosityLevel = 0;
    }
    CipherCatalogue ciphers;
    cipherId = ciphers.ciphers.lookup(encryptionAlgorithm);
    keyLengthBytes = ciphers.keyLengths.lookup(keyLengthEncryption);
    modeId = ciphers.modes.lookup(operationMode);
    DigestCatalogue digests;
    encryptionDigestId = digests.digests.lookup(digestForEncryption);
    if (applyCompressionBeforeEnc) {
        CompressionCatalogue compressions;
        compressionId = compressions.compressions.lookup(algorithmCompression);
        compressionLevel = compressions.levels.lookup(levelCompression);
    } else {
        compressionId = kCompressionNone;
        compressionLevel = 0;
    }
    digestId = digests.digests.lookup(digestAlgorithm);
    // A block of the description's split was closed only after a whole 20 MiB read, so every block but
    // the last holds the smallest whole number of 20 MiB that is not below the block size.
    constexpr std::uint64_t kMiB = 1024 * 1024;
    constexpr std::uint64_t kSplitRead = 20 * kMiB;
    partitionThresholdBytes = static_cast<std::uint64_t>(std::max(cHunkThreasholdInMB, 0)) * kMiB;
    const std::uint64_t blockSize =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::max(cHunkSizeInMB, 0)) * kMiB);
    partitionBlockBytes = (blockSize + kSplitRead - 1) / kSplitRead * kSplitRead;
}

} // namespace quillmarsh
