#pragma once

#include <ui/main.h>  // refused: up, in angle brackets
#include <windows.h>

#include "base/text.h"
#include "version.h"
