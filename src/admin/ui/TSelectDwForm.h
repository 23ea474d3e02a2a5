#pragma once
// The pick list "选择单位" is a shared widget now; this name stays for code
// written before the move.
#include "widgets/TSelectDwForm.h"
