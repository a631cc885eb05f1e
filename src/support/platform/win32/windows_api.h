// <windows.h> as every Win32 file of Sorvik takes it: its settings made once, its clashing macros undone once.
#pragma once

// No min and max macros (they break std::min), and none of the rarely used parts (winsock 1,
// the shell and common dialog headers), which the few files that need them include themselves.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

// A macro of windows.h with the name of one of ours (support/settings/ini_file.h).
#undef WriteProfileString
