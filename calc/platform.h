// The few window operations the calculation needs. In the program they are the
// real Win32 calls; the command line and the native tests compute over fields
// held in memory (ONDREL_MEMORY_FIELDS selects them where Win32 is there too).
#pragma once

#if defined(_WIN32) && !defined(ONDREL_MEMORY_FIELDS)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "memory_fields/memory_fields.h"
#endif
