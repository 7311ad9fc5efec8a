// A small trainer for the model files: a fully connected net with rectified
// hidden layers and a linear output, trained with Adam on sparse inputs. The
// first layer keeps one row per input, as the model file's sparse layout does,
// so a sample costs only its non-zero inputs there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataset.h"
#include "neural/net.h"

namespace tolvan::train {

enum class Loss {
  value,   // squared error on output 0 (and output 1 as a helper target)
  bands,   // cross-entropy of the softmax of outputs 1..6 against soft labels
  policy,  // cross-entropy over the legal outputs (target >= 0), the chosen one at 1
};

struct FitOptions {
  std::vector<int> hidden = {128, 64};
  int outputs = 1;
  Loss loss = Loss::value;
  int epochs = 10;
  int batch = 128;
  double rate = 1e-3;
  double decay = 1e-5;
  std::uint32_t seed = 1;
  double seconds = 1e9;
  double validation = 0.05;
  // A net to start from instead of random weights; its shape must match.
  std::optional<DenseNet> init;
};

// Trains on data and returns the net in model-file form.
DenseNet fit(Dataset& data, const FitOptions& options);

}  // namespace tolvan::train
