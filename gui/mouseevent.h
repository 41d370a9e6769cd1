// Mouse events as components report them.
#pragma once

#include <functional>

class TComponent;

// The only button an event is raised for: the tray icon's right click.
enum class TMouseButton { mbRight };

// The keys and buttons held during a mouse event, as a set of flags; no
// event of the program reports any yet.
using TShiftState = unsigned;

// Coordinates are the event's own: screen coordinates where no control is under the mouse.
using TMouseEvent =
    std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y)>;
