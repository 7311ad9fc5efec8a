/*
 * Destroying the owner releases the audio first, then the card art.
 */
#include "core/app_resources.h"

#include "core/card_art.h"
#include "core/game_audio.h"

namespace tolvan {

AppResources::~AppResources() {
  GameAudio::release();
  CardArt::release();
}

}  // namespace tolvan
