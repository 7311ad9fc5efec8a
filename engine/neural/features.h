// The three feature encoders of schema 1: fixed-length float vectors that the
// nets read. HandFeatures (120) judges a holding for the widow and put-back,
// WorldFeatures (197) a position of a complete sampled deal, PlayFeatures (241)
// the deciding seat's view for the play net. Unnamed entries stay 0.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "ai/belief.h"
#include "rules/controller.h"
#include "rules/rules.h"

namespace tolvan {

inline constexpr int kHandFeatureCount = 120;
inline constexpr int kWorldFeatureCount = 197;
inline constexpr int kPlayFeatureCount = 241;

// 3 for a trump, else the plain suit's index.
int groupIndex(Card card);
// The band of the soloist's points: 0 none, 1 low penalty, 2 mid penalty, 3 draw, 4 safe, 5 sweep.
int bandOf(int soloistPoints, const GameRules& rules);

struct HandFeatures {
  static std::vector<float> encode(const CardList& putBack, bool refused, const CardList& hand, const Marks& marks,
                                   int seat);
  static void write(std::span<float> vector, const CardList& putBack, bool refused, const CardList& hand,
                    const Marks& marks, int seat);
};

struct WorldFeatures {
  static void write(std::span<float> vector, const Hands& hands, const SeatPoints& points, int perspective,
                    int soloist, const Trick& trick);
  // The same from hand masks and the trick's cards in play order, for the search.
  static void write(std::span<float> vector, const std::array<CardMask, 3>& hands, const SeatPoints& points,
                    int perspective, int soloist, std::span<const Card> trick);
};

struct PlayFeatures {
  static std::vector<float> encode(const PlayContext& ctx, const Belief& belief, const Marks& marks);
  static void write(std::span<float> vector, const PlayContext& ctx, const Belief& belief, const Marks& marks);
};

}  // namespace tolvan
