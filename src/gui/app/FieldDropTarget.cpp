#include "app/FieldDropTarget.h"

#include <algorithm>
#include <wx/textctrl.h>

namespace quillmarsh {

FieldDropTarget::FieldDropTarget(wxTextCtrl& targetField, wxWindow& dropWindow)
    : field(targetField), window(dropWindow), offered(new wxDataObjectComposite), files(new wxFileDataObject),
      text(new wxTextDataObject) {
    // Files first: a file manager offers its files as text too.
    offered->Add(files, true);
    offered->Add(text);
    SetDataObject(offered);
}

wxDragResult FieldDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult proposed) {
    // Nothing is ever taken away from the source: the job works on the files where they are.
    return proposed == wxDragMove ? wxDragCopy : proposed;
}

wxDragResult FieldDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult proposed) {
    if (!GetData()) {
        return wxDragNone;
    }
    if (offered->GetReceivedFormat() == wxDataFormat(wxDF_FILENAME)) {
        const wxArrayString& names = files->GetFilenames();
        if (names.empty()) {
            return wxDragNone;
        }
        // The event owns the array it is given.
        auto* list = new wxString[names.size()];
        std::copy(names.begin(), names.end(), list);
        wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(names.size()), list);
        event.SetEventObject(&window);
        event.m_pos = field.ClientToScreen(wxPoint(x, y));
        window.GetEventHandler()->ProcessEvent(event);
        return wxDragCopy;
    }
    // Text goes only into a field the user can type in (the fields are disabled in Digest mode).
    if (!field.IsEnabled()) {
        return wxDragNone;
    }
    long position = 0;
    if (field.HitTest(wxPoint(x, y), &position) == wxTE_HT_UNKNOWN) {
        position = field.GetLastPosition();
    }
    field.SetInsertionPoint(position);
    field.WriteText(text->GetText());
    return proposed == wxDragMove ? wxDragCopy : proposed;
}

} // namespace quillmarsh
