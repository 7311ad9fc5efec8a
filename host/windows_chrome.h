// Windows-only pieces of the host: non-client DPI scaling while the window is
// created, and a title bar that follows the system's light or dark theme, also
// when the person switches it while the game runs. Plain Win32, no Qt.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace tolvan::host {

// Enables per-monitor non-client scaling when the system offers it.
void enableNonClientDpiScaling();
// Reads "AppsUseLightTheme"; 0 gives the window the dark title bar. Nothing
// is set when the value cannot be read.
void followSystemTheme(HWND window);
// Whether a top-level window message says the light/dark setting may have
// changed: the colourisation notice, or a setting change of "ImmersiveColorSet".
bool isThemeChange(UINT message, LPARAM lParam);

}  // namespace tolvan::host
#endif
