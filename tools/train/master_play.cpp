/*
 * Plays rounds with three neural seats built on one loaded model. start must come before play: it
 * deals, makes the seats and settles the widow, and play then asks the seat whose turn it is.
 */
#include "master_play.h"

#include <stdexcept>

#include "neural/neural_service.h"
#include "rules/deck.h"
#include "rules/widow.h"

namespace tolvan::train {

NeuralModel readModels(const std::string& folder) {
  const AssetReader read = modelFolderReader(folder);
  auto model = NeuralModel::tryFromBytes(read("hand.bin"), read("play.bin"), read("world.bin"));
  if (!model) throw std::runtime_error("no usable models in " + folder);
  return std::move(*model);
}

MasterPlay::MasterPlay(const std::string& modelFolder, int worlds)
    : _model(readModels(modelFolder)),
      _limits{.budget = SearchLimits::kNoDeadline, .maxWorlds = worlds} {}

RoundStart MasterPlay::start(PascalRandom& random) {
  const Deal deal = Deal::next(random);
  // Each seat's generator is seeded from the caller's, so the whole round follows from that one
  // seed.
  for (auto& seat : _seats) seat = std::make_unique<NeuralAi>(_model, PascalRandom(random.step()), _limits);
  const int owner = Widow::owner(deal.hands, deal.widow);
  const CardList& dealt = deal.hands[static_cast<std::size_t>(owner)];
  NeuralAi& soloist = *_seats[static_cast<std::size_t>(owner)];
  const bool take = soloist.takeWidow({.seat = owner, .hand = dealt, .widow = deal.widow, .marks = {}});
  CardList putBack;
  if (take) {
    CardList ten = dealt;
    for (Card c : deal.widow) ten.push_back(c);
    putBack = soloist.discard({.hand = ten, .dealtHand = dealt, .widow = deal.widow, .seat = owner, .rules = {}});
  }
  return roundStartWith(deal.hands, deal.widow, take, putBack);
}

}  // namespace tolvan::train
