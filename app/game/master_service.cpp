/*
 * Reads neural model files from Qt's resource system and packs a loaded service and a match seed
 * into a maker of computer seats.
 */
#include "game/master_service.h"

#include <QFile>

#include "neural/master_seats.h"

namespace tolvan {

std::optional<ModelBytes> readModelAsset(const std::string& name) {
  QFile file(":/" + QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return ModelBytes(bytes.begin(), bytes.end());
}

Task<std::shared_ptr<NeuralService>> loadMasterService(Executor& executor) {
  return NeuralService::load(executor, readModelAsset);
}

// The closure shares ownership of the service, keeping it loaded while the factory exists.
NeuralSeatFactory masterSeatFactory(std::shared_ptr<NeuralService> service, std::int64_t seed) {
  return [service = std::move(service), seed](int, PascalRandom& random) { return masterSeat(service, seed, random); };
}

}  // namespace tolvan
