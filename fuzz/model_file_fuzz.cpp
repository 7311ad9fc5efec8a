// Model files: a file loads or fails with ModelFormatException, never by
// running out of memory; a net that loads evaluates, gives finite outputs
// whenever its weights and biases are all small and finite, and writes back
// the bytes it was read from.
#include <cmath>
#include <vector>

#include "fuzz_check.h"
#include "neural/model.h"

namespace {

// Weights within ±1 over at most this many layers and inputs cannot overflow a float.
bool tame(const tolvan::DenseNet& net) {
  if (net.layers().size() > 4) return false;
  for (const auto& layer : net.layers()) {
    if (layer.inputs > 4096 || layer.outputs > 4096) return false;
    for (float w : layer.weights) {
      if (!(std::fabs(w) <= 1.0f)) return false;
    }
    for (float b : layer.biases) {
      if (!(std::fabs(b) <= 1.0f)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  const std::span<const std::uint8_t> bytes(data, size);
  std::optional<DenseNet> net;
  try {
    net.emplace(DenseNet::fromBytes(bytes));
  } catch (const ModelFormatException&) {
    return 0;
  }
  std::vector<float> input(static_cast<std::size_t>(net->inputs()), 0.5f);
  std::vector<float> output(static_cast<std::size_t>(net->outputs()));
  net->forward(input, output);
  if (tame(*net)) {
    for (float v : output) fuzz::check(std::isfinite(v), "a net of small finite weights gives finite outputs");
  }
  const auto written = net->toBytes();
  fuzz::check(DenseNet::fromBytes(written).toBytes() == written, "a net writes back the bytes it reads");

  // The same file as each of the three: the heads check shapes, and a model
  // that fails any check is absent rather than an error.
  const ModelBytes file(data, data + size);
  (void)NeuralModel::tryFromBytes(file, file, file);
  return 0;
}
