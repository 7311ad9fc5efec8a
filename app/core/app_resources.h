// AppResources: the owner of what the process keeps for the application's
// whole life, the card art and the sound players. It lives inside the
// application object's lifetime and frees them on its way out: Qt's pixmaps
// and audio cannot be freed once the application object is gone.
#pragma once

namespace tolvan {

class AppResources {
 public:
  AppResources() = default;
  ~AppResources();
  AppResources(const AppResources&) = delete;
  AppResources& operator=(const AppResources&) = delete;
};

}  // namespace tolvan
