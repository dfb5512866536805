#pragma once

#include <wx/window.h>

namespace quillmarsh {

// The password strength bar: a native gauge with a centred text painted over it. The text is light
// grey while the bar is greyed (no password typed) and black otherwise.
class GaugeWithText : public wxWindow {
  public:
    explicit GaugeWithText(wxWindow* parent);
    ~GaugeWithText() override = default;

    void setValue(int newValue);
    void setText(const wxString& newText);
    void setGreyed(bool newGreyed);

    int value() const { return currentValue; }
    int range() const { return fullScale; }
    const wxString& text() const { return label; }
    bool greyed() const { return isGreyed; }

  private:
    void onPaint(wxPaintEvent& event);

    int currentValue = 0;
    int fullScale = 100;
    wxString label;
    bool isGreyed = false;
};

} // namespace quillmarsh
