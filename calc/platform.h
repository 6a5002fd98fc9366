// The few window operations the calculation needs. On Windows they are the real
// Win32 calls; the test builds put a stand-in of the same names on the include
// path (ONDREL_FIELD_STANDIN selects it where Win32 is there too).
#pragma once

#if defined(_WIN32) && !defined(ONDREL_FIELD_STANDIN)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "field_standin.h"
#endif
