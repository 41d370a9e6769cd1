// What the description of the main window must hold for the windows built
// from it to be what it says, checked when it is compiled.
#include "ui/testu_layout.h"

namespace {

// Labels and buttons show a caption; the edits show what is typed.
constexpr bool CaptionsWhereShown() {
    for (const ControlDescription& control : kMainFormControls) {
        const bool showsCaption =
            control.kind == ControlKind::Label || control.kind == ControlKind::Button;
        if (showsCaption != (control.caption != nullptr)) return false;
    }
    return true;
}

static_assert(CaptionsWhereShown());

}  // namespace
