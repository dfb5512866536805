#pragma once

// Window and command ids of the program's windows.
//
// These numbers must not change: they are the program's published window ids, which tests, accessibility
// tools and scripts use to find the controls, and the ranges keep the windows' ids apart (main window
// 7099-7109, its commands 8999-9011, options dialog 7199 and its pages 7299-8099, About box 6999).
namespace quillmarsh::ids {

// The main window and its controls.
inline constexpr int kMainWindow = 7099;
inline constexpr int kPicture = 7100;
inline constexpr int kEncryption = 7101;
inline constexpr int kDecryption = 7102;
inline constexpr int kAutomatic = 7103;
inline constexpr int kDigest = 7104;
inline constexpr int kPasswordLabel = 7105;
inline constexpr int kPassword = 7106;
inline constexpr int kRetypeLabel = 7107;
inline constexpr int kRetype = 7108;
inline constexpr int kMeter = 7109;

// Commands of the main window's context menu and accelerators. 9004 and 9005 are reserved.
inline constexpr int kOpenLog = 8999;
inline constexpr int kDeleteLog = 9000;
inline constexpr int kSettings = 9001;
inline constexpr int kZoom = 9002;
inline constexpr int kMinimize = 9003;
inline constexpr int kDonation = 9006;
inline constexpr int kCopyright = 9007;
inline constexpr int kHelp = 9008;
inline constexpr int kAbout = 9009;
inline constexpr int kExit = 9010;
inline constexpr int kVerifyFiles = 9011;
inline constexpr int kFirstCommand = kOpenLog;
inline constexpr int kLastCommand = kVerifyFiles;

// The thread event that carries a job's progress to the main window.
inline constexpr int kProgressReport = 11999;

// The other windows.
inline constexpr int kOptionsDialog = 7199;
inline constexpr int kFirstOptionsPage = 7299;
inline constexpr int kLastOptionsPage = 8099;
inline constexpr int kAboutDialog = 6999;

// The options dialog's controls. Every page carries its own id; its title has the page's id plus 1 and
// its description the page's id plus 2.
namespace options {
inline constexpr int kTree = 7200;
inline constexpr int kTitleOffset = 1;
inline constexpr int kDescriptionOffset = 2;

inline constexpr int kFileHandlingPage = 7299;
inline constexpr int kWipeTemporaries = 7302;
inline constexpr int kWipePassesLabel = 7303;
inline constexpr int kWipePasses = 7304;
inline constexpr int kFilenameMangling = 7305;
inline constexpr int kFilenameExtension = 7306;
inline constexpr int kKeepOriginal = 7307;
inline constexpr int kForceNormalAttributes = 7308;
inline constexpr int kRestoreLastWrite = 7309;

inline constexpr int kSearchingPage = 7399;
inline constexpr int kRecursive = 7402;
inline constexpr int kCaseSensitiveSearch = 7403;
inline constexpr int kIncludeLabel = 7404;
inline constexpr int kInclude = 7405;
inline constexpr int kExcludeLabel = 7406;
inline constexpr int kExclude = 7407;

inline constexpr int kLoggingPage = 7499;
inline constexpr int kFileLogging = 7502;
inline constexpr int kVerbosityLabel = 7503;
inline constexpr int kVerbosity = 7504;
inline constexpr int kOpenLogOnError = 7505;
inline constexpr int kDeleteLogOnExit = 7506;
inline constexpr int kLogFileLabel = 7507; // the reader's label carries the same id
inline constexpr int kLogFile = 7508;
inline constexpr int kOpenLog = 7509;
inline constexpr int kPickLogFile = 7510;
inline constexpr int kPickReader = 7511;
inline constexpr int kReader = 7512;

inline constexpr int kEncryptionPage = 7599;
inline constexpr int kCipherLabel = 7602;
inline constexpr int kCipher = 7603;
inline constexpr int kKeyLengthLabel = 7604;
inline constexpr int kKeyLength = 7605;
inline constexpr int kCipherBlockLabel = 7606;
inline constexpr int kCipherBlock = 7607;
inline constexpr int kModeLabel = 7608;
inline constexpr int kMode = 7609;
inline constexpr int kEncryptionDigestLabel = 7610;
inline constexpr int kEncryptionDigest = 7611;
inline constexpr int kFileFormatLabel = 7612;
inline constexpr int kFileFormat = 7613;

inline constexpr int kCompressionPage = 7699;
inline constexpr int kCompress = 7702;
inline constexpr int kCompressionLabel = 7703;
inline constexpr int kCompression = 7704;
inline constexpr int kLevelLabel = 7705;
inline constexpr int kLevel = 7706;
inline constexpr int kCaseSensitiveExclusion = 7707;
inline constexpr int kUncompressedLabel = 7708;
inline constexpr int kUncompressed = 7709;

inline constexpr int kDigestPage = 7799;
inline constexpr int kDigestLabel = 7802;
inline constexpr int kDigest = 7803;
inline constexpr int kDigestBitsLabel = 7804;
inline constexpr int kDigestBits = 7805;
inline constexpr int kDigestBlockLabel = 7806;
inline constexpr int kDigestBlock = 7807;

inline constexpr int kMiscellaneusPage = 7899;
inline constexpr int kStayOnTop = 7902;
inline constexpr int kFactoryReset = 7903;
inline constexpr int kStartMinimized = 7904;

inline constexpr int kAdvancedPage = 8099;
inline constexpr int kCompatibility = 8102;
inline constexpr int kMultithreading = 8103;
inline constexpr int kBlockSizeLabel = 8104;
inline constexpr int kBlockSize = 8105;
inline constexpr int kTempFolderLabel = 8106;
inline constexpr int kTempFolder = 8107;
inline constexpr int kPickTempFolder = 8108;
inline constexpr int kPartitioning = 8109;
inline constexpr int kThresholdLabel = 8110;
inline constexpr int kSystemTempFolder = 8111;
inline constexpr int kThreshold = 8112;
inline constexpr int kRelativeTempFolder = 8113;
} // namespace options

// The About box's controls; its OK button has the standard OK id.
namespace about {
inline constexpr int kLogo = 7000;
inline constexpr int kVersion = 7001;
inline constexpr int kSystem = 7002;
inline constexpr int kProcessor = 7003;
inline constexpr int kRights = 7004;
inline constexpr int kWebSite = 7006;
inline constexpr int kLicenceTitle = 7007;
inline constexpr int kLicence = 7008;
inline constexpr int kStatus = 7010;
} // namespace about

} // namespace quillmarsh::ids
