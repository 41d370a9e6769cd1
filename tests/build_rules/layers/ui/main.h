#pragma once

#include "base/text.h"
#include "gui/form.h"
#include "watch/cycle.h"
