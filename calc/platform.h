// The few window operations the calculation needs. On Windows they are the real
// Win32 calls; the native test build puts a stand-in of the same names on the
// include path.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "field_standin.h"
#endif
