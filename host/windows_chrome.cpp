#include "windows_chrome.h"

#ifdef _WIN32
#include <dwmapi.h>

namespace tolvan::host {
namespace {

constexpr DWORD kImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

// Functions newer than the oldest supported Windows are looked up by name.
template <class Fn>
Fn lookUp(const wchar_t* module, const char* name) {
  const HMODULE handle = GetModuleHandleW(module);
  if (!handle) return nullptr;
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

}  // namespace

void enableNonClientDpiScaling() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  const auto setContext = lookUp<SetContextFn>(L"User32.dll", "SetProcessDpiAwarenessContext");
  // Per-monitor v2 scales the non-client area with the monitor.
  if (setContext) setContext(reinterpret_cast<HANDLE>(-4));
}

void followSystemTheme(HWND window) {
  DWORD light = 1;
  DWORD size = sizeof(light);
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  if (status != ERROR_SUCCESS) return;
  const BOOL dark = light == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark));
}

bool isThemeChange(UINT message, LPARAM lParam) {
  if (message == WM_DWMCOLORIZATIONCOLORCHANGED) return true;
  return message == WM_SETTINGCHANGE && lParam != 0 &&
         lstrcmpW(reinterpret_cast<LPCWSTR>(lParam), L"ImmersiveColorSet") == 0;
}

}  // namespace tolvan::host
#endif
