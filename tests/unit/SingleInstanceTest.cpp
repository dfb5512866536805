// One window program per user: the lock and socket in the user's runtime folder, what a later start hands
// over, and the ways it can go wrong (a killed first program, a folder others can reach, another user).
#include "platform/SingleInstance.h"

#include "platform/InstanceRequest.h"

#include <chrono>
#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillmarsh;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Role = SingleInstance::Role;
using Result = SingleInstance::HandOverResult;

namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qm-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "quillmarsh";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    fs::path folder;
};

// Collects what the running program was handed.
struct Inbox {
    std::mutex guard;
    std::vector<InstanceRequest> requests;
    std::promise<void> first;
    bool accepting = true;

    std::function<bool(InstanceRequest)> receiver() {
        return [this](InstanceRequest request) {
            std::lock_guard lock(guard);
            if (!accepting) {
                return false;
            }
            requests.push_back(std::move(request));
            if (requests.size() == 1) {
                first.set_value();
            }
            return true;
        };
    }
};

// A first program in a child process, which the test can kill; it writes one byte once it listens.
pid_t startFirstInChild(const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        SingleInstance instance(folder);
        const char role = instance.role() == Role::First ? 'F' : 'x';
        [[maybe_unused]] auto written = ::write(ready[1], &role, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char role = 0;
    const bool told = ::read(ready[0], &role, 1) == 1 && role == 'F';
    ::close(ready[0]);
    return told ? child : -1;
}

void killAndReap(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace

TEST(InstanceRequestTest, RequestsSurviveTheSocketAndMalformedOnesAreRefused) {
    const InstanceRequest request{{"/home/ann/taxes 2024", "/home/ann/a\nb.txt", "/home/ann/-draft.txt"},
                                  "gnome-shell/Files/2161-0-x_TIME1234"};
    EXPECT_EQ(decodeInstanceRequest(encodeInstanceRequest(request)), request);
    EXPECT_EQ(decodeInstanceRequest(encodeInstanceRequest({})), InstanceRequest{});

    const std::string head("quillmarsh-open/1\0", 18);
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : std::vector<Case>{
             {"nothing", ""},
             {"another program's greeting", std::string("hello\0\0", 7)},
             {"no token field", head},
             {"a field without its end", head + std::string("\0/a", 3)},
             {"a relative path", head + std::string("\0docs/a.txt\0", 12)},
             {"an empty path", head + std::string("\0\0", 2)},
             {"a token with a line break", head + std::string("x\ny\0", 4)},
             {"too many bytes", head + std::string(1, '\0') + "/" +
                                    std::string(kMaxInstanceRequestBytes, 'a') + std::string(1, '\0')},
         }) {
        EXPECT_EQ(decodeInstanceRequest(c.bytes), std::nullopt) << c.what;
    }
}

TEST_F(SingleInstanceTest, ASecondStartHandsItsPathsToTheFirst) {
    SingleInstance first(folder);
    ASSERT_EQ(first.role(), Role::First) << first.problem();
    Inbox inbox;
    first.serve(inbox.receiver());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder / "window.socket").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const InstanceRequest request{{"/data/a.txt", "/data/b c"}, "token-1"};
    for (int start = 0; start < 2; ++start) {
        SingleInstance second(folder);
        ASSERT_EQ(second.role(), Role::Second);
        EXPECT_EQ(second.handOver(request, 60s), Result::Delivered) << second.problem();
    }
    std::lock_guard lock(inbox.guard);
    ASSERT_EQ(inbox.requests.size(), 2u);
    EXPECT_EQ(inbox.requests[0], request);
}

TEST_F(SingleInstanceTest, AKilledFirstProgramDoesNotBlockTheNextStart) {
    const pid_t killed = startFirstInChild(folder);
    ASSERT_GT(killed, 0);
    {
        SingleInstance second(folder);
        EXPECT_EQ(second.role(), Role::Second);
    }
    killAndReap(killed);
    ASSERT_TRUE(fs::exists(folder / "window.socket")) << "the killed program's socket stays behind";

    SingleInstance next(folder);
    ASSERT_EQ(next.role(), Role::First) << next.problem();
    Inbox inbox;
    next.serve(inbox.receiver());
    SingleInstance later(folder);
    EXPECT_EQ(later.handOver({{"/x"}, ""}, 60s), Result::Delivered) << later.problem();
}

TEST_F(SingleInstanceTest, AStartThatWaitsTakesOverWhenTheFirstEnds) {
    // The first program is ending: it declines requests until it has gone.
    auto first = std::make_unique<SingleInstance>(folder);
    ASSERT_EQ(first->role(), Role::First);
    Inbox ending;
    ending.accepting = false;
    first->serve(ending.receiver());

    SingleInstance second(folder);
    ASSERT_EQ(second.role(), Role::Second);
    auto handing = std::async(std::launch::async, [&] { return second.handOver({{"/x"}, ""}, 120s); });
    EXPECT_EQ(handing.wait_for(300ms), std::future_status::timeout) << "it must wait for the next program";
    first.reset();
    EXPECT_EQ(handing.get(), Result::TookOver) << second.problem();
    EXPECT_EQ(second.role(), Role::First);

    // It now answers starts of its own.
    Inbox inbox;
    second.serve(inbox.receiver());
    SingleInstance third(folder);
    EXPECT_EQ(third.handOver({{"/y"}, ""}, 60s), Result::Delivered) << third.problem();
}

TEST_F(SingleInstanceTest, AFolderOthersCanReachIsNotUsed) {
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    SingleInstance open(folder);
    EXPECT_EQ(open.role(), Role::Alone);
    EXPECT_NE(open.problem().find("open to other users"), std::string::npos) << open.problem();
    EXPECT_FALSE(fs::exists(folder / "window.socket"));
    fs::remove(folder);

    fs::create_directory(root / "elsewhere", root);
    ::chmod((root / "elsewhere").c_str(), 0700);
    fs::create_directory_symlink(root / "elsewhere", folder);
    SingleInstance linked(folder);
    EXPECT_EQ(linked.role(), Role::Alone);
    EXPECT_FALSE(fs::exists(root / "elsewhere" / "window.lock"));
    fs::remove(folder);

    if (::geteuid() == 0) {
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        SingleInstance foreign(folder);
        EXPECT_EQ(foreign.role(), Role::Alone);
        EXPECT_NE(foreign.problem().find("belongs to another user"), std::string::npos) << foreign.problem();
    }
}

TEST_F(SingleInstanceTest, AnotherUsersRequestIsIgnored) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    SingleInstance first(folder);
    ASSERT_EQ(first.role(), Role::First);
    // As if the folder and socket had been opened up: the user id at the other end still decides.
    ::chmod(root.c_str(), 0711);
    ::chmod(folder.c_str(), 0711);
    ::chmod((folder / "window.socket").c_str(), 0666);

    // The other user's program starts before this process has threads, and waits for the word to go:
    // it only makes system calls, with everything it needs made before.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (folder / "window.socket").string().copy(address.sun_path, sizeof address.sun_path - 1);
    const std::string bytes = encodeInstanceRequest({{"/etc/shadow"}, ""});
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char word = 0;
        if (::read(go[0], &word, 1) != 1 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(2);
        }
        const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(3);
        }
        [[maybe_unused]] auto sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(connection, SHUT_WR);
        char answer[16];
        // The connection ends (closed, or reset since what was sent was never read) without a byte.
        ::_exit(::recv(connection, answer, sizeof answer, 0) <= 0 ? 0 : 4);
    }
    ::close(go[0]);
    Inbox inbox;
    first.serve(inbox.receiver());
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the connection must end without an answer";
    ::chmod(folder.c_str(), 0700);

    // The same user's request still gets through afterwards.
    SingleInstance second(folder);
    EXPECT_EQ(second.handOver({{"/mine"}, ""}, 60s), Result::Delivered);
    std::lock_guard lock(inbox.guard);
    ASSERT_EQ(inbox.requests.size(), 1u);
    EXPECT_EQ(inbox.requests[0].paths, std::vector<fs::path>{"/mine"});
}
