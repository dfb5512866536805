#include "app/DigestReport.h"

#include <algorithm>
#include <wx/collpane.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace quillmarsh {

std::string reportedDigestLines(const std::vector<FileOutcome>& outcomes) {
    std::string lines;
    std::size_t shown = 0;
    std::size_t more = 0;
    for (const FileOutcome& outcome : outcomes) {
        if (outcome.digest.empty()) {
            continue;
        }
        if (shown == kMaxReportedDigests) {
            ++more;
            continue;
        }
        lines += digestLine(outcome);
        ++shown;
    }
    if (more != 0) {
        lines += "(" + std::to_string(more) + " more in the activity log)\n";
    }
    return lines;
}

DigestReportDialog::DigestReportDialog(wxWindow* parent, const wxString& report, const wxString& digestLines,
                                       long style)
    : wxRichMessageDialog(parent, report, _("REPORT SUMMARY"), style) {
    ShowDetailedText(digestLines);
    // OK keeps the keyboard focus, as in the plain report box, so that Return closes the box; the
    // digests' expander comes before it and would otherwise take Return for itself.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        if (wxWindow* ok = FindWindow(wxID_OK)) {
            ok->SetFocus();
        }
    });
}

void DigestReportDialog::AddMessageDialogDetails(wxSizer* sizer) {
    const wxString& lines = GetDetailedText();
    if (lines.empty()) {
        return;
    }
    auto* pane = new wxCollapsiblePane(this, wxID_ANY, _("&Show the digests"), wxDefaultPosition,
                                       wxDefaultSize, wxCP_DEFAULT_STYLE | wxCP_NO_TLW_RESIZE);
    auto* field = new wxTextCtrl(pane->GetPane(), wxID_ANY, lines, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    field->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    // Wide enough for a SHA-1 line with a short path, tall enough for a dozen lines; longer ones scroll.
    const int lineCount = static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
    field->SetMinSize(wxSize(field->GetCharWidth() * 72,
                             field->GetCharHeight() * (std::min(lineCount, 12) + 1) + FromDIP(8)));
    auto* paneSizer = new wxBoxSizer(wxVERTICAL);
    paneSizer->Add(field, 1, wxEXPAND);
    pane->GetPane()->SetSizer(paneSizer);
    pane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this, pane](wxCollapsiblePaneEvent&) {
        pane->SetLabel(pane->IsCollapsed() ? _("&Show the digests") : _("&Hide the digests"));
        Fit();
    });
    sizer->Add(pane, 1, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, FromDIP(10));
}

} // namespace quillmarsh
