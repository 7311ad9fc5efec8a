// TableStrings: the interface kit's fixed texts (menu entries, dialogs, the
// online form), one constant record per language.
#pragma once

#include <QLocale>

namespace tolvan {

struct TableStrings {
  const char* resumeGame;
  const char* newGame;
  const char* playOnline;
  const char* settings;
  const char* leaveGame;
  const char* rules;
  const char* quit;
  const char* about;
  const char* resetSettingsAndRules;
  const char* application;
  const char* data;
  const char* ok;
  const char* cancel;
  const char* back;
  const char* gotIt;
  const char* leaveTitle;
  const char* leaveBody;
  const char* leaveConfirm;
  const char* quitTitle;
  const char* quitBody;
  const char* resetAllTitle;
  const char* resetAllBody;
  const char* resetConfirm;
  const char* resetSettings;
  const char* resetSettingsTitle;
  const char* resetSettingsBody;
  const char* endGameTitle;
  const char* endGameBody;
  const char* endGameBodyDifficulty;
  const char* endGameConfirm;
  const char* endsGameNote;
  const char* networkGameTitle;
  const char* networkGameBody;
  const char* networkLockedNote;
  const char* onlineTitle;
  const char* onlineIntro;
  const char* yourName;
  const char* quickMatch;
  const char* quickMatchHint;
  const char* createRoom;
  const char* createRoomHint;
  const char* join;
  const char* joinHint;
  const char* roomCode;
  const char* emptySeatsNote;

  // The Russian record for any locale whose language is Russian, else English.
  static const TableStrings& forLocale(const QLocale& locale);
  // The record of the installed language (S::load).
  static const TableStrings& of();

  static const TableStrings english;
  static const TableStrings russian;
};

// The texts are UTF-8; widgets take QString.
inline QString tr8(const char* text) { return QString::fromUtf8(text); }

}  // namespace tolvan
