#pragma once

#include <wx/dnd.h>

class wxTextCtrl;

namespace quillmarsh {

// What a text field of the main window does with a drop. GTK's entry takes a drop of files as text and
// inserts nothing of it; here files dropped on the field go to the window as a drop of files, which
// starts the job as a drop on the picture does (also on a disabled field), and dropped text goes into
// the field where it falls.
class FieldDropTarget : public wxDropTarget {
  public:
    // window receives the files as a files-dropped event.
    FieldDropTarget(wxTextCtrl& field, wxWindow& window);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult proposed) override;

  private:
    wxTextCtrl& field;
    wxWindow& window;
    wxDataObjectComposite* offered;
    wxFileDataObject* files;
    wxTextDataObject* text;
};

} // namespace quillmarsh
