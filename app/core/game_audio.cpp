/*
 * Plays the card-move sound from one shared pool, built by preload() or by the first move() that
 * finds none. That first move() sounds through a separate one-off player, while later ones borrow
 * from the pool. A null pool pointer is the sign of the unprepared state, so release() and
 * setSoundFolder() return to it simply by resetting. Failures are thrown inside and end as a log
 * line in preload() or move().
 */
#include "core/game_audio.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QSoundEffect>
#include <QDebug>
#include <QUrl>


namespace tolvan {

namespace {

constexpr int kMaxPlayers = 4;
constexpr int kReadyPlayers = 2;

struct Pool {
  std::vector<std::unique_ptr<QSoundEffect>> players;
  std::size_t next = 0;
};

// The file name is appended as it stands, so the folder must end in a slash.
QString& folder() {
  static QString url = "qrc:/assets/sounds/";
  return url;
}

std::unique_ptr<Pool>& pool() {
  static std::unique_ptr<Pool> p;
  return p;
}

QUrl moveUrl() { return QUrl(folder() + GameAudio::kMoveSound); }

// A qrc or file URL must name an existing file; QSoundEffect would only fail later, silently.
void checkExists(const QUrl& url) {
  // Qt opens a resource by a path starting with a colon: qrc:/assets/sounds/move.wav is looked up
  // as :/assets/sounds/move.wav.
  const QString path = url.scheme() == "qrc" ? ":" + url.path() : url.toLocalFile();
  if (!QFile::exists(path)) throw std::runtime_error("missing " + url.toString().toStdString());
}

std::unique_ptr<QSoundEffect> makePlayer() {
  auto player = std::make_unique<QSoundEffect>();
  player->setSource(moveUrl());
  player->setVolume(0.6);
  return player;
}

}  // namespace

void GameAudio::setSoundFolder(const QString& url) {
  folder() = url;
  pool().reset();
}

bool GameAudio::preloaded() { return pool() != nullptr; }

bool GameAudio::loading() {
  if (!pool()) return false;
  return std::any_of(pool()->players.begin(), pool()->players.end(),
                     [](const auto& player) { return player->status() == QSoundEffect::Loading; });
}

void GameAudio::release() { pool().reset(); }

void GameAudio::preload() {
  if (pool()) return;
  try {
    checkExists(moveUrl());
    // Filled as a local first, so an exception leaves the pool null and the next move() tries
    // again.
    auto p = std::make_unique<Pool>();
    for (int i = 0; i < kReadyPlayers; ++i) p->players.push_back(makePlayer());
    pool() = std::move(p);
  } catch (const std::exception& e) {
    qDebug().noquote() << "Failed to preload audio: " + QString::fromUtf8(e.what());
  }
}

void GameAudio::move(const TablePace& pace) {
  if (!pace.sound) return;
  if (!pool()) {
    preload();
    try {
      checkExists(moveUrl());
      // One plain player for this sound; it deletes itself when done, and the
      // application takes it along if the end of the sound is never reported.
      auto* once = makePlayer().release();
      once->setParent(QCoreApplication::instance());
      // The signal also fires when playback starts, hence the isPlaying() test. The player is
      // still emitting when this runs, so it must not be deleted on the spot.
      QObject::connect(once, &QSoundEffect::playingChanged, once, [once] {
        if (!once->isPlaying()) once->deleteLater();
      });
      once->play();
    } catch (const std::exception& e) {
      qDebug().noquote() << "Failed to play " + QString(kMoveSound) + ": " + QString::fromUtf8(e.what());
    }
    return;
  }
  try {
    Pool& p = *pool();
    // Use a player that is free, growing the pool up to its limit.
    QSoundEffect* chosen = nullptr;
    for (auto& player : p.players) {
      if (!player->isPlaying()) {
        chosen = player.get();
        break;
      }
    }
    if (!chosen && static_cast<int>(p.players.size()) < kMaxPlayers) {
      p.players.push_back(makePlayer());
      chosen = p.players.back().get();
    }
    // With all four busy the players are taken in turn: next runs 0, 1, 2, 3 and then wraps to 0
    // through the modulo.
    if (!chosen) chosen = p.players[p.next++ % p.players.size()].get();
    if (chosen->status() == QSoundEffect::Error) throw std::runtime_error("the player could not load the sound");
    chosen->play();
  } catch (const std::exception& e) {
    qDebug().noquote() << "Failed to play pooled sound: " + QString::fromUtf8(e.what());
  }
}

}  // namespace tolvan
