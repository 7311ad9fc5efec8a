/*
 * Wraps the three nets in heads that fix their input and output sizes when they are built. Bytes
 * become a DenseNet, the sizes are checked, and only then does a head exist, so evaluate can rely
 * on them. Results are views into the head's own buffers and hold until its next call.
 */
#include "neural/model.h"

#include <new>
#include <string>

#include "neural/features.h"

namespace tolvan {

namespace {

// Compares sizes only; a reordered encoding of the same length passes.
DenseNet checked(DenseNet net, const char* name, int inputs, int outputs) {
  if (net.inputs() != inputs) {
    throw ModelFormatException(std::string(name) + " net takes " + std::to_string(net.inputs()) +
                               " inputs, but the encoder produces " + std::to_string(inputs));
  }
  if (net.outputs() != outputs) {
    throw ModelFormatException(std::string(name) + " net has " + std::to_string(net.outputs()) + " outputs, expected " +
                               std::to_string(outputs));
  }
  return net;
}

}  // namespace

HandHead::HandHead(DenseNet net) : _net(checked(std::move(net), "hand", kHandFeatureCount, 7)) {}

std::span<const float> HandHead::evaluate(std::span<const float> features) {
  _net.forward(features, _output);
  return _output;
}

// Output 0 is no band and is skipped; outputs 1 to 6 become probabilities that sum to 1, one for
// each value of bandOf.
std::span<const float> HandHead::bandProbabilities(std::span<const float> outputs) {
  softmax(outputs.subspan(1, 6), _bands);
  return _bands;
}

WorldHead::WorldHead(DenseNet net) : _net(checked(std::move(net), "world", kWorldFeatureCount, 3)) {}

std::span<const float> WorldHead::evaluate(std::span<const float> features) {
  _net.forward(features, _output);
  return _output;
}

PlayHead::PlayHead(DenseNet net) : _net(checked(std::move(net), "play", kPlayFeatureCount, 27)) {}

std::span<const float> PlayHead::evaluate(std::span<const float> features) {
  _net.forward(features, _output);
  return _output;
}

NeuralModel NeuralModel::fromBytes(std::span<const std::uint8_t> hand, std::span<const std::uint8_t> play,
                                   std::span<const std::uint8_t> world) {
  // Any of these may throw, in which case no partly filled model is returned.
  PlayHead p(DenseNet::fromBytes(play));
  WorldHead w(DenseNet::fromBytes(world));
  HandHead h(DenseNet::fromBytes(hand));
  return NeuralModel{std::move(p), std::move(w), std::move(h)};
}

std::optional<NeuralModel> NeuralModel::tryFromBytes(const std::optional<ModelBytes>& hand,
                                                     const std::optional<ModelBytes>& play,
                                                     const std::optional<ModelBytes>& world) {
  if (!hand || !play || !world) return std::nullopt;
  try {
    return fromBytes(*hand, *play, *world);
  } catch (const ModelFormatException&) {
    // Damaged data counts as no model. Exceptions other than these two kinds pass on to the
    // caller.
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // A model too large for this machine is no model: Master falls back.
    return std::nullopt;
  }
}

}  // namespace tolvan
