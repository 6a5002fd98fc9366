// The floating-point environment every pass runs in: double precision, round
// to nearest, every exception masked, no flags raised. Something loaded into
// a Windows program (a hook's DLL, a printer driver) may leave it otherwise,
// so the Windows programs set it before each pass.
#pragma once

inline void ResetFloatEnvironment()
{
#if defined(__i386__) || defined(__x86_64__)
    // x87: 53-bit significand, round to nearest, all exceptions masked.
    // SSE: round to nearest, all exceptions masked, flags clear.
    unsigned short x87Control = 0x027F;
    unsigned int sseControl = 0x1F80;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(x87Control));
    __asm__ volatile("ldmxcsr %0" : : "m"(sseControl));
#endif
}
