#pragma once

#include "common/Catalogue.h"

#include <cstdint>
#include <map>
#include <string>

namespace quillmarsh {

// The size of the primary screen in pixels; the window position defaults and checks depend on it.
struct ScreenSize {
    int width = 1920;
    int height = 1080;
};

// The format of newly encrypted files. Both are always read; only the writing is chosen.
enum class FileFormat : int {
    Compatible = 0, // the established format, byte for byte: what every earlier file uses
    Modern = 1,     // our own: Argon2id, a salt per job, a key per file, authenticated chunks
};

// Every user setting, the values derived from them, and the two typed passwords (never persisted).
// Members are named after the settings file's keys without the "aes." prefix. A default-constructed
// record holds the factory defaults for the given screen and its derived values.
struct Parameters {
    explicit Parameters(ScreenSize screen = {});

    // Resets every field to its factory default, then resolves the derived values.
    void setFactoryDefaults(ScreenSize screen);
    // Recomputes the derived values from the persisted ones.
    void resolve();

    bool turnOnWipingforTempFiles;
    bool filenameMangling;
    bool filenameExtension;
    bool keepOriginalFileAfterEncDec;
    bool forceFileAttribToNorm;
    bool restoreLastWriteFileAttrib;
    int wipingPassCounter;
    bool recursiveSubdirectory;
    bool caseSensitiveSearchMode;
    std::wstring includeSearchPattern;
    std::wstring excludeSearchPattern;
    bool turnOnFileLogging;
    std::string logVerboseLevelParam;
    int verbosityLevel; // derived
    bool automaticOpenLogOnError;
    bool deleteLogFileOnExit;
    std::string logFilename;
    std::string textReaderPath;
    std::string encryptionAlgorithm;
    CipherId cipherId; // derived
    std::string keyLengthEncryption;
    int keyLengthBytes; // derived
    std::string operationMode;
    ModeId modeId; // derived
    std::string digestForEncryption;
    DigestId encryptionDigestId; // derived
    bool applyCompressionBeforeEnc;
    std::string algorithmCompression;
    CompressionId compressionId; // derived
    std::string levelCompression;
    int compressionLevel; // derived
    bool caseSensitiveSearchingCompressionMode;
    std::wstring encryptWithoutCompressionList;
    std::string digestAlgorithm;
    DigestId digestId; // derived
    bool compatibilityMode;
    bool useMultithreading;
    bool useCHUNKing;
    int cHunkSizeInMB;
    int cHunkThreasholdInMB;
    std::uint64_t partitionThresholdBytes; // derived: files larger than this are partitioned
    std::uint64_t
        partitionBlockBytes; // derived: the length of every block of a partitioned file but the last
    std::string tempPath;
    bool alwaysStayOnTop;
    bool restoreFactorySettings;
    bool startUpMinimized;
    int transparencyZoomedIn;
    int transparencyZoomedOut;
    int mainModality;
    int startupCoordX;
    int startupCoordY;
    bool showNormal;
    // Beyond the settings file: kept in a file of our own beside it (settings/ExtraSettings.h).
    FileFormat fileFormat;
    std::wstring password;        // typed in the main window; never written anywhere
    std::wstring passwordRetyped; // typed in the main window; never written anywhere
    std::map<std::string, int> verbosityNames;
};

// Job modes, as aes.mainModality stores them.
enum JobMode : int {
    kModeEncryption = 1,
    kModeDecryption = 2,
    kModeAutomatic = 3,
    kModeDigest = 4,
};

} // namespace quillmarsh
