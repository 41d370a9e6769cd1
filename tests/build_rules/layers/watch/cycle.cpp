#include "cycle.h"

#include "../gui/form.h"  // refused: sideways, through the parent folder
#include "base/text.h"
