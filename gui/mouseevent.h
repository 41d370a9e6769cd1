// Mouse events as components report them.
#pragma once

#include <functional>

class TComponent;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The keys and buttons held during a mouse event, as a set of flags.
using TShiftState = unsigned;
enum TShiftFlag : TShiftState { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// Coordinates are the event's own: screen coordinates where no control is under the mouse.
using TMouseEvent =
    std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y)>;
