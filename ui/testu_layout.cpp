// What the description of the main window must hold for the windows built
// from it to be what it says, checked when it is compiled.
#include "ui/testu_layout.h"

namespace {

// A window takes the focus on Tab in the order its controls were created, so
// the tab order written down must count up along the table: 0, 1, 2, ...
// over the controls that take the focus, in table order.
constexpr bool TabOrderFollowsCreation() {
    int next = 0;
    for (const ControlDescription& control : kMainFormControls) {
        const bool takesFocus = control.kind != ControlKind::Label;
        if (!takesFocus) {
            if (control.tabOrder != kNoTabStop) return false;
            continue;
        }
        if (control.tabOrder != next) return false;
        ++next;
    }
    return true;
}

// Labels and buttons show a caption; the edits show what is typed.
constexpr bool CaptionsWhereShown() {
    for (const ControlDescription& control : kMainFormControls) {
        const bool showsCaption =
            control.kind == ControlKind::Label || control.kind == ControlKind::Button;
        if (showsCaption != (control.caption != nullptr)) return false;
    }
    return true;
}

static_assert(TabOrderFollowsCreation());
static_assert(CaptionsWhereShown());
static_assert(kMainFormControls[kTimeIntEdit].kind == ControlKind::SpinEdit);

}  // namespace
