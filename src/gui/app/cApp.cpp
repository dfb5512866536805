#include "app/cApp.h"

#include "app/Artwork.h"
#include "app/AvxRefusal.h"
#include "app/DisplayBackend.h"
#include "app/GivenPaths.h"
#include "app/NoDisplayMessage.h"
#include "app/SessionSignals.h"
#include "app/WindowIds.h"
#include "app/cMain.h"
#include "platform/MemoryTuning.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <wx/cmdline.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace quillmarsh {

namespace {

// How long a later start waits for the running window to take its paths (a window that is itself still
// starting, on a loaded machine, included).
constexpr std::chrono::seconds kHandOverPatience{60};

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

bool cApp::Initialize(int& argumentCount, wxChar** arguments) {
    // Read before the toolkit starts, which takes the startup notification id out of the environment.
    activationToken = environmentValue("XDG_ACTIVATION_TOKEN");
    if (activationToken.empty()) {
        activationToken = environmentValue("DESKTOP_STARTUP_ID");
    }
    choosePreferredBackend();
    bool started = false;
    {
        wxLogNull quiet; // the toolkit's own complaint names GTK, not what the user can do about it
        started = wxApp::Initialize(argumentCount, arguments);
    }
    if (!started) {
        std::fputs(noDisplayMessage(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")).c_str(), stderr);
    }
    return started;
}

bool cApp::OnInit() {
    if (!wxApp::OnInit()) {
        return false;
    }
    if (!claimTheWindow()) {
        return true; // OnRun ends this start with its status
    }
    wxInitAllImageHandlers();
    tuneMemoryAllocator();
    ProcessorFeatures features{};
    probeProcessorFeatures(features);
    if (!processorSupportsBuild(features)) {
        wxMessageBox(wxString::FromUTF8(avxRefusalMessage()), "ERROR", wxOK | wxICON_ERROR, nullptr);
        std::exit(EXIT_SUCCESS); // refused before any window or file exists
    }

    mainWindow = new cMain(nullptr, ids::kMainWindow);
    wxIcon icon;
    icon.CopyFromBitmap(scaledArtwork(Artwork::Icon, wxSize(96, 96)));
    mainWindow->SetIcons(wxIconBundle(icon));
    mainWindow->Show();
    SetTopWindow(mainWindow);
    serveLaterStarts();
    watchSessionSignals([this] { endSession(); });
    Bind(wxEVT_QUERY_END_SESSION, [this](wxCloseEvent& event) {
        if (mainWindow != nullptr) {
            mainWindow->saveSettingsNow();
        }
        event.Skip();
    });
    Bind(wxEVT_END_SESSION, [this](wxCloseEvent&) { endSession(); });
    if (!givenPaths.empty()) {
        // Once the window shows and the event loop runs, as for a drop.
        mainWindow->CallAfter([window = mainWindow, paths = givenPaths] { window->runGivenPathsJob(paths); });
    }
    return true;
}

bool cApp::claimTheWindow() {
    instance = std::make_unique<SingleInstance>(instanceFolder());
    if (instance->role() == SingleInstance::Role::Second) {
        switch (instance->handOver(InstanceRequest{givenPaths, activationToken}, kHandOverPatience)) {
        case SingleInstance::HandOverResult::Delivered:
            exitStatus = EXIT_SUCCESS;
            return false;
        case SingleInstance::HandOverResult::Failed:
            std::fprintf(stderr, "quillmarsh: Quillmarsh runs already, but %s.\n",
                         instance->problem().c_str());
            exitStatus = EXIT_FAILURE;
            return false;
        case SingleInstance::HandOverResult::TookOver:
            break;
        }
    }
    if (instance->role() == SingleInstance::Role::Alone) {
        std::fprintf(stderr, "quillmarsh: %s; this window does not hand over to, or take from, another.\n",
                     instance->problem().c_str());
    }
    return true;
}

void cApp::serveLaterStarts() {
    takingRequests = true;
    mainWindow->whenEnding = [this] { takingRequests = false; };
    // On the socket's thread: the window takes the request on the GUI thread.
    instance->serve([this](InstanceRequest request) {
        if (!takingRequests) {
            return false;
        }
        CallAfter([this, request = std::move(request)] {
            if (mainWindow != nullptr && takingRequests) {
                mainWindow->takeRequest(request);
            }
        });
        return true;
    });
    mainWindow->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == mainWindow) {
            takingRequests = false;
            mainWindow = nullptr;
        }
    });
}

void cApp::endSession() {
    if (mainWindow != nullptr) {
        mainWindow->endSession();
    }
    // A signal is no toolkit event: without this the loop would sleep on until one came, and the
    // window closed above would wait for it to be deleted.
    wxWakeUpIdle();
}

int cApp::OnRun() {
    if (exitStatus >= 0) {
        return exitStatus;
    }
    return wxApp::OnRun();
}

int cApp::OnExit() {
    stopWatchingSessionSignals();
    // The lock and the socket go with the window: the next start takes the first place.
    instance.reset();
    return wxApp::OnExit();
}

void cApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddParam("file or folder", wxCMD_LINE_VAL_STRING,
                    wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
}

bool cApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) {
        return false;
    }
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < parser.GetParamCount(); ++i) {
        arguments.emplace_back(parser.GetParam(i).fn_str());
    }
    givenPaths = quillmarsh::givenPaths(arguments);
    return true;
}

} // namespace quillmarsh
