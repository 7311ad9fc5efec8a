// Windows-only pieces of the host: non-client DPI scaling while the window is
// created, and a title bar that follows the system's light or dark theme.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace tolvan::host {

// Enables per-monitor non-client scaling when the system offers it.
void enableNonClientDpiScaling();
// Reads "AppsUseLightTheme"; 0 gives the window the dark title bar. Nothing
// is set when the value cannot be read.
void followSystemTheme(HWND window);
// Minimum tracking size 720 × 560 logical pixels at the window's DPI.
void applyMinimumTrackSize(HWND window, MINMAXINFO* info);

}  // namespace tolvan::host
#endif
