#pragma once

// Window and command ids of the program's windows.
//
// These numbers must not change: they are the program's published window ids, which tests, accessibility
// tools and scripts use to find the controls, and the ranges keep the windows' ids apart (main window
// 7099-7109, its commands 8999-9010, options dialog 7199 and its pages 7299-8099, About box 6999).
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
inline constexpr int kFirstCommand = kOpenLog;
inline constexpr int kLastCommand = kExit;

// The thread event that carries a job's progress to the main window.
inline constexpr int kProgressReport = 11999;

// The other windows.
inline constexpr int kOptionsDialog = 7199;
inline constexpr int kFirstOptionsPage = 7299;
inline constexpr int kLastOptionsPage = 8099;
inline constexpr int kAboutDialog = 6999;

} // namespace quillmarsh::ids
