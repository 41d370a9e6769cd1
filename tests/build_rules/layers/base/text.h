// A layer's files as the check sees them; nothing here is compiled. Each
// include that the check must refuse says so at its end.
#pragma once

#include <string>

#include "base/handle.h"
#include "gui/window.h"  // refused: base includes nothing of ours
