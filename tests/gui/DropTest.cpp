// Dropping files and folders on the main window hands their paths to the job, in drop order.
#include "MainWindowFixture.h"

#include <vector>

namespace quillmarsh::testing {

namespace {

class RecordingMain : public TestableMain {
  public:
    std::vector<std::filesystem::path> dropped;

  protected:
    void runDroppedJob(const std::vector<std::filesystem::path>& droppedPaths) override {
        dropped = droppedPaths;
    }
};

} // namespace

TEST_F(MainWindowTest, DroppedPathsReachTheJobInDropOrder) {
    window->Destroy();
    processPendingEvents();
    auto* recording = new RecordingMain();
    window = recording;

    auto* files =
        new wxString[3]{"/home/user/b folder", wxString::FromUTF8("/home/user/caf\xc3\xa9.txt"), "/a"};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 3, files);
    drop.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(drop);

    const std::vector<std::filesystem::path> expected = {"/home/user/b folder", "/home/user/caf\xc3\xa9.txt",
                                                         "/a"};
    EXPECT_EQ(recording->dropped, expected);
}

} // namespace quillmarsh::testing
