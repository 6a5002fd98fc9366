// The floating-point environment every pass runs in: double precision, round
// to nearest, every exception masked, no flags raised. A host program may
// leave it otherwise (a DLL's hook, a debugger), so the Windows programs set
// it before each pass. Elsewhere the C runtime's start-up state is that.
#pragma once

#include <fenv.h>

inline void ResetFloatEnvironment()
{
#if defined(__i386__) || defined(__x86_64__)
    // x87: 53-bit significand, round to nearest, all exceptions masked.
    // SSE: round to nearest, all exceptions masked, flags clear.
    unsigned short x87Control = 0x027F;
    unsigned int sseControl = 0x1F80;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(x87Control));
    __asm__ volatile("ldmxcsr %0" : : "m"(sseControl));
#else
    fesetenv(FE_DFL_ENV);
#endif
}

inline void ClearFloatFlags()
{
    feclearexcept(FE_ALL_EXCEPT);
}
