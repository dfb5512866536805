// Paths given to the window program at its start reach the job as dropped paths do, unless one of them
// cannot be worked on.
#include "MainWindowFixture.h"
#include "MessageBoxExpectation.h"
#include "app/GivenPaths.h"

#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace quillmarsh::testing {

namespace {

namespace fs = std::filesystem;

class RecordingMain : public TestableMain {
  public:
    std::vector<fs::path> jobPaths;
    int jobs = 0;

  protected:
    void runDroppedJob(const std::vector<fs::path>& droppedPaths) override {
        jobPaths = droppedPaths;
        ++jobs;
    }
};

class GivenPathsJobTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->Destroy();
        processPendingEvents();
        recording = new RecordingMain();
        window = recording;
        folder = fs::temp_directory_path() / "given";
        fs::create_directories(folder / "sub folder");
        std::ofstream(folder / "a.txt") << "a";
    }

    RecordingMain* recording = nullptr;
    fs::path folder;
};

} // namespace

TEST_F(GivenPathsJobTest, ReadablePathsGoToTheJobInTheirOrder) {
    const std::vector<fs::path> given{folder / "sub folder", folder / "a.txt"};
    recording->runGivenPathsJob(given);
    EXPECT_EQ(recording->jobs, 1);
    EXPECT_EQ(recording->jobPaths, given);
}

TEST_F(GivenPathsJobTest, AnyMissingPathIsNamedAndNoJobRuns) {
    const fs::path gone = folder / "gone.txt";
    const fs::path alsoGone = folder / "sub folder" / "also gone";
    wxTEST_DIALOG(recording->runGivenPathsJob({folder / "a.txt", gone, alsoGone}),
                  ExpectMessageBox("ERROR MESSAGE",
                                   "These files or folders cannot be worked on, so nothing was done:\n\n" +
                                       gone.string() + ": No such file or directory\n" + alsoGone.string() +
                                       ": No such file or directory\n",
                                   wxICON_ERROR));
    EXPECT_EQ(recording->jobs, 0);
}

TEST_F(GivenPathsJobTest, APipeOrADeviceIsNamedAndNoJobRuns) {
    const fs::path pipe = folder / "pipe";
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    wxTEST_DIALOG(recording->runGivenPathsJob({folder / "a.txt", pipe, "/dev/null"}),
                  ExpectMessageBox("ERROR MESSAGE",
                                   "These files or folders cannot be worked on, so nothing was done:\n\n" +
                                       pipe.string() + ": not a regular file or folder\n" +
                                       "/dev/null: not a regular file or folder\n",
                                   wxICON_ERROR));
    fs::remove(pipe);
    EXPECT_EQ(recording->jobs, 0);
}

TEST(GivenPathsArgumentsTest, RelativeArgumentsAreTakenFromTheCurrentFolder) {
    const fs::path current = fs::current_path();
    EXPECT_EQ(givenPaths({"notes.txt", "./a/../b", "/abs/c", "d/"}),
              (std::vector<fs::path>{current / "notes.txt", current / "a/../b", "/abs/c", current / "d"}));
}

} // namespace quillmarsh::testing
