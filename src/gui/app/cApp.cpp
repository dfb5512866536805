#include "app/cApp.h"

#include "app/Artwork.h"
#include "app/AvxRefusal.h"
#include "app/GivenPaths.h"
#include "app/NoDisplayMessage.h"
#include "app/WindowIds.h"
#include "app/cMain.h"
#include "platform/MemoryTuning.h"

#include <cstdio>
#include <cstdlib>
#include <wx/cmdline.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace quillmarsh {

bool cApp::Initialize(int& argumentCount, wxChar** arguments) {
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
    if (!givenPaths.empty()) {
        // Once the window shows and the event loop runs, as for a drop.
        mainWindow->CallAfter([window = mainWindow, paths = givenPaths] { window->runGivenPathsJob(paths); });
    }
    return true;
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
