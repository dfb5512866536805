#include "settings/MyConfig_Miscellaneus.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_Miscellaneus::MyConfig_Miscellaneus(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("Miscellaneus"),
                   _("How the main window behaves: whether it stays above other windows, starts minimised "
                     "and how transparent it is, and whether the next start uses the factory settings.")) {
    const int gap = FromDIP(4);
    stayOnTop = makeCheckBox(this, kStayOnTop, _("Always stay on top"),
                             _("The main window stays above all other windows. (Hint: on)"));
    body->Add(stayOnTop, 0, wxALL, gap);
    startMinimized = makeCheckBox(this, kStartMinimized, _("Start up minimized"),
                                  _("The main window starts minimised (iconified)."));
    body->Add(startMinimized, 0, wxALL, gap);
    factoryReset = makeCheckBox(this, kFactoryReset, _("Restore factory settings"),
                                _("All settings are dropped when the program ends, so the next start uses "
                                  "the factory settings."));
    body->Add(factoryReset, 0, wxALL, gap);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _("Transparency Level"));
    wxStaticBox* box = group->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, gap, FromDIP(8));
    grid->AddGrowableCol(1);
    const wxString inTip = _("The transparency of the main window in its normal size (0 opaque, 10 almost "
                             "invisible).");
    grid->Add(makeLabel(box, wxID_ANY, _("Zoomed in"), inTip), 0, wxALIGN_CENTER_VERTICAL);
    zoomedInTransparency = new wxSlider(box, wxID_ANY, 0, 0, 10, wxDefaultPosition, wxDefaultSize,
                                        wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_VALUE_LABEL);
    zoomedInTransparency->SetToolTip(inTip);
    grid->Add(zoomedInTransparency, 1, wxEXPAND);
    const wxString outTip = _("The transparency of the zoomed-out main window (0 opaque, 10 almost "
                              "invisible).");
    grid->Add(makeLabel(box, wxID_ANY, _("Zoomed out"), outTip), 0, wxALIGN_CENTER_VERTICAL);
    zoomedOutTransparency = new wxSlider(box, wxID_ANY, 0, 0, 10, wxDefaultPosition, wxDefaultSize,
                                         wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_VALUE_LABEL);
    zoomedOutTransparency->SetToolTip(outTip);
    grid->Add(zoomedOutTransparency, 1, wxEXPAND);
    group->Add(grid, 0, wxEXPAND | wxALL, gap);
    body->Add(group, 0, wxEXPAND | wxALL, gap);

    transparencyWarning =
        makeNote(_("Warning: transparency level set to 10 will make the window almost completely invisible!"),
                 9, false);
    transparencyWarning->Wrap(FromDIP(380));
    body->Add(transparencyWarning, 0, wxALL, gap);
}

} // namespace quillmarsh
