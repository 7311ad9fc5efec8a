// Small fully connected networks as read from a model file, evaluated without
// allocating: each net owns two working buffers that the layers ping-pong
// between. A dense layer keeps one row of weights per output; a sparse layer
// one row per input, so zero inputs (most of a one-hot vector) are skipped.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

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
  void forward(std::span<const float> input, std::span<float> output);

  const std::vector<DenseLayer>& layers() const { return _layers; }
  int inputs() const { return _layers.front().inputs; }
  int outputs() const { return _layers.back().outputs; }

  // The model file's bytes for this net, the reader's inverse.
  std::vector<std::uint8_t> toBytes() const;

 private:
  static void _forwardDense(const DenseLayer& layer, const float* in, float* out);
  static void _forwardSparse(const DenseLayer& layer, const float* in, float* out);

  std::vector<DenseLayer> _layers;
  std::vector<float> _bufferA;
  std::vector<float> _bufferB;
};

// Over exactly six values; falls back to a uniform 1/6 when the sum is 0 or
// not finite.
void softmax(std::span<const float> values, std::span<float> out);

inline constexpr std::uint32_t kModelMagic = 0x544E4E31;
inline constexpr std::uint32_t kModelFormatVersion = 1;
inline constexpr std::uint32_t kFeatureSchema = 1;

}  // namespace tolvan
