// What `cmake --install` and the Debian package put where: the manual page, the bash completion, the
// desktop and file-manager files.
#include "CliRunner.h"
#include "ProductInfo.h"
#include "common/Catalogue.h"
#include "settings/Parameters.h"
#include "settings/SettingAssignment.h"
#include "settings/Validate.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Root of the source tree, given at build time; the manual page and completion script are read
// from it directly, and installed copies are compared against them.
const fs::path kSourceDir = QUILLMARSH_SOURCE_DIR;
const fs::path kManualPage = kSourceDir / "doc" / "quillmarsh-cli.1";
const fs::path kCompletion = kSourceDir / "src" / "cli" / "quillmarsh-cli.bash-completion";

// Wraps text in single quotes for the shell, closing the quote around each embedded quote, so it's
// becomes 'it'\''s'. Every path and argument handed to shell goes through it, so spaces and
// metacharacters reach the command unchanged.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// Runs a shell command line; returns its exit status, and its output (both streams) in output.
int shell(const std::string& command, std::string& output) {
    // Appending 2>&1 merges standard error into what is read, so warnings and error messages land
    // in output too.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    output.clear();
    char buffer[512];
    // Reads in 512-byte chunks and appends them, so lines longer than the buffer arrive whole; a
    // failed popen leaves output empty.
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // The result is -1 when popen failed or the command did not exit normally, for instance when a
    // signal ended it; otherwise it is the command's exit code.
    int status = pipe != nullptr ? ::pclose(pipe) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits on newlines; a trailing newline adds no empty last element, but blank lines inside the
// text stay as empty strings.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        result.push_back(line);
    }
    return result;
}

// The option column of every option line of --help: "-m, --mode MODE", "--password-file FILE" ...
std::set<std::string> helpOptions() {
    std::string help;
    // An EXPECT rather than an ASSERT, so a failing --help is reported and the caller still gets
    // whatever option lines were parsed.
    EXPECT_EQ(shell(quoted(QUILLMARSH_CLI_PATH) + " --help", help), 0);
    std::set<std::string> options;
    // Takes lines indented by two or six spaces, an optional short option, the long option and at
    // most one upper-case argument word; the description is left out because it follows after two
    // spaces.
    const std::regex optionLine("^  (    )?(-[a-z], )?--[a-z-]+( [A-Z=]+)?");
    for (const auto& line : lines(help)) {
        std::smatch m;
        if (std::regex_search(line, m, optionLine)) {
            // Cuts the indent at the first dash: "  -m, --mode MODE   ..." yields "-m, --mode
            // MODE". Being a set, duplicates collapse and the columns come out in lexical order.
            options.insert(m.str().substr(m.str().find('-')));
        }
    }
    return options;
}

// The candidates bash offers at the end of a command line.
std::vector<std::string> completions(const std::string& line) {
    std::string output;
    // The helper script gets the completion script and the whole line and prints one candidate per
    // line; its output is shown if it fails.
    EXPECT_EQ(shell("bash " + quoted((kSourceDir / "tests" / "cli" / "complete-line.bash").string()) + " " +
                        quoted(kCompletion.string()) + " " + quoted(line),
                    output),
              0)
        << output;
    auto result = lines(output);
    // Blank lines are dropped and the rest sorted, so callers compare against sorted lists
    // whatever order bash produced.
    result.erase(std::remove(result.begin(), result.end(), ""), result.end());
    std::sort(result.begin(), result.end());
    return result;
}

// Gathers the names of a catalogue table, ignoring the numbers, sorted so they compare equal to
// the sorted completions.
template <typename Number> std::vector<std::string> namesOf(const NameTable<Number>& table) {
    std::vector<std::string> names;
    for (const auto& [name, number] : table.entries()) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// cmake --install of this build into prefix; returns the exit status, with its output in output.
int installInto(const fs::path& prefix, std::string& output) {
    // Installs the already built tree; the prefix overrides the configured install location, so
    // each test chooses where the files go.
    return shell(quoted(CMAKE_COMMAND) + " --install " + quoted(QUILLMARSH_BUILD_DIR) + " --prefix " +
                     quoted(prefix.string()),
                 output);
}

} // namespace

TEST(CliInstallTest, ManualPageRendersCleanlyAndListsTheOptionsOfHelp) {
    std::string warnings;
    // -ww turns on all warnings and -z discards the formatted output, so anything printed is a
    // warning, and the page must produce none.
    EXPECT_EQ(shell("groff -man -Tutf8 -ww -z " + quoted(kManualPage.string()), warnings), 0);
    EXPECT_EQ(warnings, "");

    std::string page;
    // The -P options turn off the terminal driver's escape sequences, bold, overstrike and
    // underline, leaving plain text whose lines can be matched exactly.
    ASSERT_EQ(shell("groff -man -Tascii -P-c -P-b -P-o -P-u " + quoted(kManualPage.string()), page), 0);
    std::set<std::string> pageOptions;
    bool inOptions = false;
    for (const auto& line : lines(page)) {
        // An unindented line is a section heading; only inside OPTIONS are lines collected, and
        // only those indented by seven spaces that start with a dash, with the indent cut off.
        if (!line.empty() && line[0] != ' ') {
            inOptions = line == "OPTIONS";
        } else if (inOptions && line.rfind("       -", 0) == 0) {
            pageOptions.insert(line.substr(7));
        }
    }
    // The page's option lines must match the option columns of --help exactly, so a renamed option
    // or a changed argument word has to change both.
    EXPECT_EQ(pageOptions, helpOptions());
    // Each of these exit statuses must open an indented line of its own on the page, followed by a
    // space.
    for (const std::string status : {"130", "143"}) {
        EXPECT_THAT(page, HasSubstr("\n       " + status + " "));
    }
}

TEST(CliInstallTest, CompletionOffersModesOptionsKeysAndValuesTheProgramAccepts) {
    const std::string program = QUILLMARSH_CLI_PATH;
    // After a short option and a space all five modes are offered; after --mode= and a prefix only
    // the modes that start with it.
    EXPECT_EQ(completions(program + " -m "),
              (std::vector<std::string>{"auto", "decrypt", "digest", "encrypt", "verify"}));
    EXPECT_EQ(completions(program + " --mode=d"), (std::vector<std::string>{"decrypt", "digest"}));

    std::vector<std::string> options;
    // Reduces each help column to its long option, so "-m, --mode MODE" gives "--mode". Sorting
    // again is needed because the set was ordered by the whole column, short option included.
    for (const auto& column : helpOptions()) {
        std::smatch m;
        std::regex_search(column, m, std::regex("--[a-z-]+"));
        options.push_back(m.str());
    }
    std::sort(options.begin(), options.end());
    EXPECT_EQ(completions(program + " --"), options);

    std::vector<std::string> keys;
    // Each key is offered with "=" attached, so the value can be typed straight after it.
    for (const auto& key : persistedSettingKeys()) {
        keys.push_back(key + "=");
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(completions(program + " --set aes."), keys);

    // Every value offered is one the program takes as it is; the catalogues' keys offer every name.
    // (Keys holding a path offer the file names of the current folder.)
    const std::set<std::string> pathKeys{"aes.logFilename", "aes.textReaderPath", "aes.tempPath"};
    // Path keys are skipped because their candidates are file names, which the setting need not
    // accept as they are.
    for (const auto& key : persistedSettingKeys()) {
        if (pathKeys.count(key) != 0) {
            continue;
        }
        for (const auto& value : completions(program + " --set " + key + "=")) {
            Parameters settings;
            // An empty optional means the value was accepted; a value offered by completion must
            // never be refused.
            ASSERT_EQ(assignSetting(settings, key, value), std::nullopt) << key << "=" << value;
            // Validation runs on a copy, and the setting's text must be the same before and after,
            // so validate never has to correct a value the completion offers.
            Parameters checked = settings;
            validate(checked, ScreenSize{});
            EXPECT_EQ(settingText(checked, key), settingText(settings, key)) << key << "=" << value;
        }
    }
    const CipherCatalogue ciphers;
    const DigestCatalogue digests;
    const CompressionCatalogue compressions;
    // For keys backed by a catalogue, completion must offer exactly the catalogue's names, no more
    // and no fewer.
    EXPECT_EQ(completions(program + " --set aes.encryptionAlgorithm="), namesOf(ciphers.ciphers));
    EXPECT_EQ(completions(program + " --set aes.operationMode="), namesOf(ciphers.modes));
    EXPECT_EQ(completions(program + " --set aes.keyLengthEncryption="), namesOf(ciphers.keyLengths));
    EXPECT_EQ(completions(program + " --set aes.digestAlgorithm="), namesOf(digests.digests));
    EXPECT_EQ(completions(program + " --set aes.digestForEncryption="), namesOf(digests.digests));
    EXPECT_EQ(completions(program + " --set aes.algorithmCompression="), namesOf(compressions.compressions));
    // Both routes to the file format, the setting and the --format option, offer the same two
    // values.
    EXPECT_EQ(completions(program + " --set fileFormat="),
              (std::vector<std::string>{"compatible", "modern"}));
    EXPECT_EQ(completions(program + " --format "), (std::vector<std::string>{"compatible", "modern"}));
    EXPECT_EQ(completions(program + " --set aes.levelCompression="), namesOf(compressions.levels));
}

TEST(CliInstallTest, InstallPutsTheManualPageAndCompletionWhereTheyAreFound) {
    Sandbox box;
    // A fresh prefix inside the sandbox, so nothing outside it is touched and no earlier install
    // can satisfy the checks.
    const fs::path prefix = box.root() / "prefix";
    std::string output;
    ASSERT_EQ(installInto(prefix, output), 0) << output;
    EXPECT_TRUE(fs::exists(prefix / "bin" / "quillmarsh-cli"));
    // Manual pages go compressed, as Debian's policy asks, and reproducibly: no name or time inside.
    const fs::path page = prefix / "share" / "man" / "man1" / "quillmarsh-cli.1.gz";
    // The decompressed page must be identical to the source page.
    ASSERT_EQ(shell("gzip -dc " + quoted(page.string()), output), 0) << output;
    EXPECT_EQ(output, readText(kManualPage));
    // Bytes 4 to 7 of a gzip header hold the modification time; all four must be zero.
    EXPECT_EQ(readText(page).substr(4, 4), std::string(4, '\0')) << "no time stamp in the gzip header";
    EXPECT_EQ(readText(prefix / "share" / "bash-completion" / "completions" / "quillmarsh-cli"),
              readText(kCompletion));

    // man finds the page by the prefix's manual path; bash-completion loads the script by its data folder.
    const std::string manPath = "MANPATH=" + quoted((prefix / "share" / "man").string());
    // man -w prints the path of the page it would show; with MANPATH set to the prefix, that must
    // be the installed file.
    ASSERT_EQ(shell(manPath + " man -w quillmarsh-cli", output), 0) << output;
    EXPECT_EQ(output, page.string() + "\n");
    // MANWIDTH fixes the rendering width, so the output does not depend on the terminal running
    // the test.
    ASSERT_EQ(shell(manPath + " MANWIDTH=100 man quillmarsh-cli", output), 0) << output;
    EXPECT_THAT(output, HasSubstr("encrypt, decrypt, digest or verify files from a terminal or a script"));
    // When the window program is built, its own page must be found as well and must render without
    // groff warnings.
    if (QUILLMARSH_WITH_GUI) {
        ASSERT_EQ(shell(manPath + " MANWIDTH=100 man quillmarsh", output), 0) << output;
        EXPECT_THAT(output, HasSubstr("encrypt, decrypt and digest files dropped on a small window"));
        std::string warnings;
        EXPECT_EQ(shell("groff -man -Tutf8 -ww -z " + quoted((kSourceDir / "doc" / "quillmarsh.1").string()),
                        warnings),
                  0);
        EXPECT_EQ(warnings, "");
    }
    // Sources the system's bash-completion, which must be present under /usr/share;
    // __load_completion looks in the completions folder under XDG_DATA_DIRS, and complete -p
    // prints the registration, which must name the script's function.
    ASSERT_EQ(shell("XDG_DATA_DIRS=" + quoted((prefix / "share").string()) +
                        " bash -c 'source /usr/share/bash-completion/bash_completion && "
                        "__load_completion quillmarsh-cli && complete -p quillmarsh-cli'",
                    output),
              0)
        << output;
    EXPECT_THAT(output, HasSubstr("-F _quillmarsh_cli quillmarsh-cli"));
}

TEST(CliInstallTest, DesktopFilesPassTheirValidatorsAndOpenEncryptedFilesInTheWindow) {
    // The window program's files are only installed when it is built, so without it there is
    // nothing to check.
    if (!QUILLMARSH_WITH_GUI) {
        GTEST_SKIP() << "built without the window program";
    }
    Sandbox box;
    const fs::path prefix = box.root() / "prefix";
    std::string output;
    ASSERT_EQ(installInto(prefix, output), 0) << output;
    const fs::path share = prefix / "share";

    const fs::path desktop = share / "applications" / "quillmarsh.desktop";
    // desktop-file-validate can print hints and still exit 0, so its output must be empty too.
    EXPECT_EQ(shell("desktop-file-validate " + quoted(desktop.string()), output), 0) << output;
    EXPECT_EQ(output, "") << "hints count too";
    // The desktop file must declare the encrypted type that the gio checks below resolve.
    EXPECT_THAT(readText(desktop), HasSubstr("\nMimeType=application/x-quillmarsh-encrypted;"));

    const fs::path metainfo = share / "metainfo" / "example.quillmarsh.Quillmarsh.metainfo.xml";
    ASSERT_TRUE(fs::exists(metainfo));
    EXPECT_EQ(shell("appstreamcli validate --no-net --no-color " + quoted(metainfo.string()), output), 0)
        << output;
    // Lines starting with "E: " or "W: " are errors and warnings; anchoring at the start or after
    // a newline keeps those letters inside other text from counting.
    const std::regex problem("(^|\n)[EW]: ");
    EXPECT_FALSE(std::regex_search(output, problem)) << output;
    // The release entry must carry the version the build reports.
    EXPECT_THAT(readText(metainfo), HasSubstr("<release version=\"" + std::string(kVersion) + "\""));

    // Every size of the icon theme and the scalable picture, each of its stated size.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // identify prints width x height, for example 48x48 for size 48, which must equal the
        // folder name.
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = share / "icons" / "hicolor" / name / "apps" / "quillmarsh.png";
        ASSERT_EQ(shell("identify -format '%wx%h' " + quoted(icon.string()), output), 0) << output;
        EXPECT_EQ(output, name);
    }
    EXPECT_THAT(readText(share / "icons" / "hicolor" / "scalable" / "apps" / "quillmarsh.svg"),
                HasSubstr("<svg"));

    // With the package's files in the data folders, a file ending in .aes is an encrypted file, and
    // Quillmarsh, its only application, opens it.
    ASSERT_EQ(shell("update-mime-database " + quoted((share / "mime").string()) +
                        " && update-desktop-database " + quoted((share / "applications").string()),
                    output),
              0)
        << output;
    // The contents are not an encrypted file, so the type gio reports can only come from the .aes
    // ending.
    writeText(box.data() / "taxes.pdf.aes", "not really encrypted");
    // XDG_DATA_HOME points at a folder that does not exist, keeping the user's own data out; the
    // prefix comes before /usr/share.
    const std::string dataFolders = "XDG_DATA_HOME=" + quoted((box.root() / "nothing").string()) +
                                    " XDG_DATA_DIRS=" + quoted(share.string() + ":/usr/share");
    ASSERT_EQ(shell(dataFolders + " gio info -a standard::content-type " +
                        quoted((box.data() / "taxes.pdf.aes").string()),
                    output),
              0)
        << output;
    EXPECT_THAT(output, HasSubstr("standard::content-type: application/x-quillmarsh-encrypted"));
    // (GIO offers only applications whose program is on the PATH.)
    ASSERT_EQ(shell(dataFolders + " XDG_CONFIG_HOME=" + quoted((box.root() / "nothing").string()) +
                        " PATH=" + quoted((prefix / "bin").string()) + ":\"$PATH\"" +
                        " gio mime application/x-quillmarsh-encrypted",
                    output),
              0)
        << output;
    // The quotes are the typographic ones gio prints, matched as they are.
    EXPECT_THAT(
        output,
        HasSubstr("Default application for “application/x-quillmarsh-encrypted”: quillmarsh.desktop"));
}

TEST(CliInstallTest, InstallGivesFileManagersAWayToHandFilesToTheWindow) {
    if (!QUILLMARSH_WITH_GUI) {
        GTEST_SKIP() << "built without the window program";
    }
    Sandbox box;
    const fs::path prefix = box.root() / "prefix";
    std::string output;
    ASSERT_EQ(installInto(prefix, output), 0) << output;
    const fs::path share = prefix / "share";
    // "Open with" hands the selected files to the program as arguments.
    EXPECT_THAT(readText(share / "applications" / "quillmarsh.desktop"), HasSubstr("\nExec=quillmarsh %F\n"));
    // Checks only the owner's execute bit; a missing file counts as not executable.
    const auto executable = [](const fs::path& file) {
        return fs::exists(file) &&
               (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
    };
    const fs::path serviceMenu = share / "kio" / "servicemenus" / "quillmarsh.desktop";
    EXPECT_TRUE(executable(serviceMenu)) << "Dolphin ignores a service menu that is not executable";
    // The menus put -- before the files, so a selected name starting with a dash is not read as an
    // option.
    EXPECT_THAT(readText(serviceMenu), HasSubstr("\nExec=quillmarsh -- %F\n"));
    EXPECT_THAT(readText(share / "nemo" / "actions" / "quillmarsh.nemo_action"),
                HasSubstr("\nExec=quillmarsh -- %F\n"));

    // The script, run as Nautilus and Nemo run it (in the folder shown, the selected names as its
    // arguments), passes every name on as it is, a name starting with a dash too.
    const fs::path script = share / "quillmarsh" / "scripts" / "Quillmarsh";
    ASSERT_TRUE(executable(script));
    // A fake program placed first on PATH prints each argument in brackets, so the script's
    // argument list can be seen exactly.
    const fs::path fakeBin = box.root() / "fake-bin";
    fs::create_directories(fakeBin);
    {
        // The block closes the stream, writing the script out, before its permissions are set and
        // it is run.
        std::ofstream fake(fakeBin / "quillmarsh");
        fake << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n";
    }
    fs::permissions(fakeBin / "quillmarsh", fs::perms::owner_all);
    // Runs the script from the data folder with one name holding a space and one starting with a
    // dash.
    ASSERT_EQ(shell("cd " + quoted(box.data().string()) + " && PATH=" + quoted(fakeBin.string()) +
                        ":\"$PATH\" " + quoted(script.string()) + " 'a b.txt' -x.txt",
                    output),
              0)
        << output;
    // The script adds -- first and passes both names unsplit and unchanged.
    EXPECT_EQ(output, "[--]\n[a b.txt]\n[-x.txt]\n");
}

// The Debian package holds what an install holds, under /usr, and its programs run from it.
TEST(CliInstallTest, DebianPackageHoldsTheProgramsAndRuns) {
    Sandbox box;
    std::string output;
    // Builds the package with cpack from the build's configuration, writing the .deb into the
    // sandbox.
    ASSERT_EQ(shell(quoted(CPACK_COMMAND) + " --config " +
                        quoted((fs::path(QUILLMARSH_BUILD_DIR) / "CPackConfig.cmake").string()) +
                        " -G DEB -B " + quoted(box.root().string()),
                    output),
              0)
        << output;
    ASSERT_EQ(shell("dpkg --print-architecture", output), 0);
    // Only the first line of the output is kept, without its newline; the file name joins package
    // name, version and architecture with underscores.
    const std::string architecture = output.substr(0, output.find('\n'));
    const fs::path package =
        box.root() / ("quillmarsh_" + std::string(kVersion) + "_" + architecture + ".deb");
    ASSERT_TRUE(fs::exists(package)) << package;

    // Its dependencies come from the libraries the programs link.
    ASSERT_EQ(shell("dpkg-deb -f " + quoted(package.string()) + " Depends", output), 0) << output;
    // Each name is looked for as a substring of the Depends field, so version constraints around
    // it do not matter.
    for (const std::string library : {"libc6", "libcrypto++", "libtbb", "libzstd", "xdg-utils"}) {
        EXPECT_THAT(output, HasSubstr(library));
    }
    if (QUILLMARSH_WITH_GUI) {
        EXPECT_THAT(output, HasSubstr("libwxgtk3.2"));
    }

    const fs::path unpacked = box.root() / "unpacked";
    // Extracts the files without installing them, so the paths below are checked under the
    // unpacked usr folder.
    ASSERT_EQ(shell("dpkg-deb -x " + quoted(package.string()) + " " + quoted(unpacked.string()), output), 0)
        << output;
    const fs::path usr = unpacked / "usr";
    std::vector<fs::path> files{"bin/quillmarsh-cli", "share/man/man1/quillmarsh-cli.1.gz",
                                "share/bash-completion/completions/quillmarsh-cli",
                                "share/doc/quillmarsh/copyright", "share/doc/quillmarsh/changelog.gz"};
    if (QUILLMARSH_WITH_GUI) {
        files.insert(files.end(),
                     {"bin/quillmarsh", "share/man/man1/quillmarsh.1.gz",
                      "share/applications/quillmarsh.desktop", "share/pixmaps/quillmarsh.png",
                      "share/icons/hicolor/48x48/apps/quillmarsh.png",
                      "share/icons/hicolor/scalable/apps/quillmarsh.svg",
                      "share/metainfo/example.quillmarsh.Quillmarsh.metainfo.xml",
                      "share/mime/packages/quillmarsh.xml", "share/quillmarsh/copyrights.txt",
                      "share/kio/servicemenus/quillmarsh.desktop",
                      "share/nemo/actions/quillmarsh.nemo_action", "share/quillmarsh/scripts/Quillmarsh"});
    }
    for (const fs::path& file : files) {
        EXPECT_TRUE(fs::exists(usr / file)) << file;
    }
    // The unpacked program must run from there and print its name and the build's version.
    ASSERT_EQ(shell(quoted((usr / "bin" / "quillmarsh-cli").string()) + " --version", output), 0) << output;
    EXPECT_EQ(output, "quillmarsh-cli " + std::string(kVersion) + "\n");

    // The maintainer is a real address, set when the build is configured.
    ASSERT_EQ(shell("dpkg-deb -f " + quoted(package.string()) + " Maintainer", output), 0) << output;
    EXPECT_THAT(output, ::testing::Not(HasSubstr("@localhost")));
    // Requires a name, then an address in angle brackets with one @ and a dot after it, then the
    // newline dpkg-deb ends the field with.
    EXPECT_THAT(output, ::testing::MatchesRegex(".+ <[^@ ]+@[^@ ]+\\.[^@ ]+>\n"));

    // Debian's own checks find nothing to complain about (in a package Debian would ship: not one of
    // programs built with sanitizers).
    if (shell("command -v lintian", output) != 0) {
        GTEST_SKIP() << "lintian is not installed";
    }
    if (QUILLMARSH_SANITIZED) {
        GTEST_SKIP() << "built with sanitizers";
    }
    // The exit status is ignored; only E: and W: lines fail the test. --display-info adds
    // informational tags and a display limit of 0 shows every occurrence, so the hardening check
    // below sees those tags too.
    shell("lintian --display-info --tag-display-limit 0 " + quoted(package.string()), output);
    EXPECT_FALSE(std::regex_search(output, std::regex("(^|\n)[EW]: "))) << output;
    if (QUILLMARSH_HARDENED) {
        // Fortified, with stack protector, position-independent, relocations read-only and bound at start.
        EXPECT_THAT(output, ::testing::Not(HasSubstr("hardening-no-"))) << output;
    }
}
