// The three nets of the neural opponent behind heads that check each net's
// shape against its encoder and own the output buffers. A result span stays
// valid until the same head evaluates again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "neural/net.h"

namespace tolvan {

using ModelBytes = std::vector<std::uint8_t>;

class HandHead {
 public:
  explicit HandHead(DenseNet net);
  std::span<const float> evaluate(std::span<const float> features);
  // softmax of outputs 1..6: the probability of each band of the soloist's points.
  std::span<const float> bandProbabilities(std::span<const float> outputs);
  const DenseNet& net() const { return _net; }

 private:
  DenseNet _net;
  std::array<float, 7> _output{};
  std::array<float, 6> _bands{};
};

class WorldHead {
 public:
  explicit WorldHead(DenseNet net);
  std::span<const float> evaluate(std::span<const float> features);
  const DenseNet& net() const { return _net; }

 private:
  DenseNet _net;
  std::array<float, 3> _output{};
};

class PlayHead {
 public:
  explicit PlayHead(DenseNet net);
  std::span<const float> evaluate(std::span<const float> features);
  const DenseNet& net() const { return _net; }

 private:
  DenseNet _net;
  std::array<float, 27> _output{};
};

struct NeuralModel {
  PlayHead play;
  WorldHead world;
  HandHead hand;

  // Reads play, then world, then hand, so the play file's error is the one reported first.
  static NeuralModel fromBytes(std::span<const std::uint8_t> hand, std::span<const std::uint8_t> play,
                               std::span<const std::uint8_t> world);
  // None when a file is missing, fails a format check or does not fit in
  // memory; other failures pass.
  static std::optional<NeuralModel> tryFromBytes(const std::optional<ModelBytes>& hand,
                                                 const std::optional<ModelBytes>& play,
                                                 const std::optional<ModelBytes>& world);
};

}  // namespace tolvan
