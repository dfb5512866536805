#pragma once

#include "settings/Parameters.h"

#include <type_traits>

namespace quillmarsh {

inline constexpr int kPersistedFieldCount = 42;

// Calls visit(key, member) for every setting kept in the settings file, in the file's order (which is
// the record's order except that aes.startUpMinimized comes before aes.restoreFactorySettings).
// Members are bool, int, std::string or std::wstring; Record is Parameters or const Parameters.
template <class Record, class Visitor>
requires std::is_same_v<std::remove_const_t<Record>, Parameters>
void forEachPersistedField(Record& p, Visitor&& visit) {
    visit("aes.turnOnWipingforTempFiles", p.turnOnWipingforTempFiles);
    visit("aes.filenameMangling", p.filenameMangling);
    visit("aes.filenameExtension", p.filenameExtension);
    visit("aes.keepOriginalFileAfterEncDec", p.keepOriginalFileAfterEncDec);
    visit("aes.forceFileAttribToNorm", p.forceFileAttribToNorm);
    visit("aes.restoreLastWriteFileAttrib", p.restoreLastWriteFileAttrib);
    visit("aes.wipingPassCounter", p.wipingPassCounter);
    visit("aes.recursiveSubdirectory", p.recursiveSubdirectory);
    visit("aes.caseSensitiveSearchMode", p.caseSensitiveSearchMode);
    visit("aes.includeSearchPattern", p.includeSearchPattern);
    visit("aes.excludeSearchPattern", p.excludeSearchPattern);
    visit("aes.turnOnFileLogging", p.turnOnFileLogging);
    visit("aes.logVerboseLevelParam", p.logVerboseLevelParam);
    visit("aes.automaticOpenLogOnError", p.automaticOpenLogOnError);
    visit("aes.deleteLogFileOnExit", p.deleteLogFileOnExit);
    visit("aes.logFilename", p.logFilename);
    visit("aes.textReaderPath", p.textReaderPath);
    visit("aes.encryptionAlgorithm", p.encryptionAlgorithm);
    visit("aes.keyLengthEncryption", p.keyLengthEncryption);
    visit("aes.operationMode", p.operationMode);
    visit("aes.digestForEncryption", p.digestForEncryption);
    visit("aes.applyCompressionBeforeEnc", p.applyCompressionBeforeEnc);
    visit("aes.algorithmCompression", p.algorithmCompression);
    visit("aes.levelCompression", p.levelCompression);
    visit("aes.caseSensitiveSearchingCompressionMode", p.caseSensitiveSearchingCompressionMode);
    visit("aes.encryptWithoutCompressionList", p.encryptWithoutCompressionList);
    visit("aes.digestAlgorithm", p.digestAlgorithm);
    visit("aes.compatibilityMode", p.compatibilityMode);
    visit("aes.useMultithreading", p.useMultithreading);
    visit("aes.useCHUNKing", p.useCHUNKing);
    visit("aes.cHunkSizeInMB", p.cHunkSizeInMB);
    visit("aes.cHunkThreasholdInMB", p.cHunkThreasholdInMB);
    visit("aes.tempPath", p.tempPath);
    visit("aes.alwaysStayOnTop", p.alwaysStayOnTop);
    visit("aes.startUpMinimized", p.startUpMinimized);
    visit("aes.restoreFactorySettings", p.restoreFactorySettings);
    visit("aes.transparencyZoomedIn", p.transparencyZoomedIn);
    visit("aes.transparencyZoomedOut", p.transparencyZoomedOut);
    visit("aes.mainModality", p.mainModality);
    visit("aes.startupCoordX", p.startupCoordX);
    visit("aes.startupCoordY", p.startupCoordY);
    visit("aes.showNormal", p.showNormal);
}

} // namespace quillmarsh
