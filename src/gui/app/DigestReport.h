#pragma once

#include "job/FileOutcome.h"

#include <string>
#include <vector>
#include <wx/richmsgdlg.h>

namespace quillmarsh {

// The most digests the report box offers; the activity log holds them all.
inline constexpr std::size_t kMaxReportedDigests = 500;

// The "HEX  PATH" lines of the files a job digested, as sha1sum and its siblings write them, in path
// order, at most kMaxReportedDigests of them and then a line that says how many more the log holds;
// empty when the job digested nothing.
std::string reportedDigestLines(const std::vector<FileOutcome>& outcomes);

// The "REPORT SUMMARY" box of a digest job: the report's text as the plain box shows it, and the digests
// as its detailed text (GetDetailedText()), shown on request in a read-only text field whose lines can
// be selected and copied.
class DigestReportDialog : public wxRichMessageDialog {
  public:
    DigestReportDialog(wxWindow* parent, const wxString& report, const wxString& digestLines, long style);

  protected:
    void AddMessageDialogDetails(wxSizer* sizer) override;
};

} // namespace quillmarsh
