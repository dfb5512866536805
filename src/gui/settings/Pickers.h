#pragma once

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace quillmarsh {

// The toolkit's file dialog, except that a path given with SetPath() before the dialog is shown is
// also what GetPath() and GetPaths() return (GTK's chooser reports it only once it has loaded the
// folder).
class FilePicker : public wxFileDialog {
  public:
    using wxFileDialog::wxFileDialog;

    void SetPath(const wxString& path) override;
    wxString GetPath() const override;
    void GetPaths(wxArrayString& paths) const override;

  private:
    wxString givenPath;
};

// The toolkit's folder dialog, except that GetPath() also returns the folder it starts in and a folder
// given with SetPath() before it is shown.
class FolderPicker : public wxDirDialog {
  public:
    FolderPicker(wxWindow* parent, const wxString& message, const wxString& start, long style);

    void SetPath(const wxString& path) override;
};

} // namespace quillmarsh
