// Small fully connected networks as read from a model file, evaluated without
// allocating: each net owns two working buffers that the layers ping-pong
// between. A dense layer keeps one row of weights per output; a sparse layer
// one row per input, so zero inputs (most of a one-hot vector) are skipped.
// For evaluation the net keeps a copy of each dense layer's weights as doubles
// in blocks of outputs (net_kernels.h); the layers keep the file's floats.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "neural/net_kernels.h"

namespace tolvan {

class ModelFormatException : public std::runtime_error {
 public:
  explicit ModelFormatException(std::string message)
      : std::runtime_error("ModelFormatException: " + message), _message(std::move(message)) {}
  const std::string& message() const { return _message; }

 private:
  std::string _message;
};

enum class Activation { linear, relu };

struct DenseLayer {
  // Checks the shape; throws ModelFormatException.
  DenseLayer(Activation activation, std::vector<float> biases, int inputs, bool sparse, int outputs, bool residual,
             std::vector<float> weights);

  int inputs;
  int outputs;
  std::vector<float> weights;
  std::vector<float> biases;
  Activation activation;
  bool residual;
  bool sparse;
};

class DenseNet {
 public:
  explicit DenseNet(std::vector<DenseLayer> layers);

  static DenseNet fromBytes(std::span<const std::uint8_t> bytes);

  // Reads the first layer's inputs from input, writes the last layer's outputs
  // to the start of output. Allocates nothing; not for two callers at once.
  // Every vector unit gives the same outputs, bit for bit.
  void forward(std::span<const float> input, std::span<float> output, VectorUnit unit = VectorUnit::best);

  const std::vector<DenseLayer>& layers() const { return _layers; }
  int inputs() const { return _layers.front().inputs; }
  int outputs() const { return _layers.back().outputs; }

  // The model file's bytes for this net, the reader's inverse.
  std::vector<std::uint8_t> toBytes() const;

 private:
  void _forwardDense(std::size_t index, const NetKernels& kernels, const float* in, float* out);
  void _forwardSparse(std::size_t index, const NetKernels& kernels, const float* in, float* out);

  std::vector<DenseLayer> _layers;
  std::vector<float> _bufferA;
  std::vector<float> _bufferB;
  // Per layer (empty for a sparse one): the weights as doubles in blocks and
  // the biases padded to whole blocks.
  std::vector<std::vector<double>> _weights;
  std::vector<std::vector<double>> _biases;
  std::vector<double> _inputs;  // a dense layer's inputs as doubles
  std::vector<double> _sums;    // a dense layer's sums before rounding
};

// Over exactly six values; falls back to a uniform 1/6 when the sum is 0 or
// not finite.
void softmax(std::span<const float> values, std::span<float> out);

inline constexpr std::uint32_t kModelMagic = 0x544E4E31;
inline constexpr std::uint32_t kModelFormatVersion = 1;
inline constexpr std::uint32_t kFeatureSchema = 1;

}  // namespace tolvan
