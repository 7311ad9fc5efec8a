#include "neural/net.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace tolvan {

namespace {

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void readFloats(std::span<const std::uint8_t> bytes, std::size_t at, std::vector<float>& out) {
  for (float& f : out) {
    const std::uint32_t raw = readU32(bytes, at);
    std::memcpy(&f, &raw, sizeof f);
    at += 4;
  }
}

void writeU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void writeFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t raw;
  std::memcpy(&raw, &f, sizeof raw);
  writeU32(out, raw);
}

}  // namespace

DenseLayer::DenseLayer(Activation activation, std::vector<float> biases, int inputs, bool sparse, int outputs,
                       bool residual, std::vector<float> weights)
    : inputs(inputs),
      outputs(outputs),
      weights(std::move(weights)),
      biases(std::move(biases)),
      activation(activation),
      residual(residual),
      sparse(sparse) {
  const long long expected = static_cast<long long>(inputs) * outputs;
  if (static_cast<long long>(this->weights.size()) != expected) {
    throw ModelFormatException("layer expects " + std::to_string(expected) + " weights, got " +
                               std::to_string(this->weights.size()));
  }
  if (static_cast<long long>(this->biases.size()) != outputs) {
    throw ModelFormatException("layer expects " + std::to_string(outputs) + " biases, got " +
                               std::to_string(this->biases.size()));
  }
  if (residual && inputs != outputs) {
    throw ModelFormatException("residual layer needs matching dims, got " + std::to_string(inputs) + " -> " +
                               std::to_string(outputs));
  }
}

DenseNet::DenseNet(std::vector<DenseLayer> layers) : _layers(std::move(layers)) {
  if (_layers.empty()) throw ModelFormatException("net has no layers");
  for (std::size_t i = 1; i < _layers.size(); ++i) {
    if (_layers[i].inputs != _layers[i - 1].outputs) {
      throw ModelFormatException("layer " + std::to_string(i) + " input " + std::to_string(_layers[i].inputs) +
                                 " does not match layer " + std::to_string(i - 1) + " output " +
                                 std::to_string(_layers[i - 1].outputs));
    }
  }
  int width = _layers.front().inputs;
  int sums = 0;
  for (const DenseLayer& l : _layers) {
    width = std::max(width, l.outputs);
    if (!l.sparse) sums = std::max(sums, denseBlocks(l.outputs) * kDenseLanes);
  }
  _bufferA.assign(static_cast<std::size_t>(width), 0.0f);
  _bufferB.assign(static_cast<std::size_t>(width), 0.0f);
  _inputs.assign(static_cast<std::size_t>(width), 0.0);
  _sums.assign(static_cast<std::size_t>(sums), 0.0);
  for (const DenseLayer& l : _layers) {
    if (l.sparse) {
      _weights.emplace_back();
      _biases.emplace_back();
      continue;
    }
    // Block b holds outputs b·L .. b·L + L − 1, input by input; outputs past
    // the last are zero weights whose sums are never read.
    const std::size_t lanes = kDenseLanes, inputs = static_cast<std::size_t>(l.inputs);
    const std::size_t padded = static_cast<std::size_t>(denseBlocks(l.outputs)) * lanes;
    std::vector<double> packed(padded * inputs, 0.0);
    std::vector<double> biases(padded, 0.0);
    for (std::size_t j = 0; j < static_cast<std::size_t>(l.outputs); ++j) {
      biases[j] = l.biases[j];
      for (std::size_t k = 0; k < inputs; ++k) {
        packed[((j / lanes) * inputs + k) * lanes + j % lanes] = l.weights[j * inputs + k];
      }
    }
    _weights.push_back(std::move(packed));
    _biases.push_back(std::move(biases));
  }
}

DenseNet DenseNet::fromBytes(std::span<const std::uint8_t> bytes) {
  // Step 1. The file header: magic, format version, feature schema and layer count.
  if (bytes.size() < 20) throw ModelFormatException("model file is too short to be a net");
  if (readU32(bytes, 0) != kModelMagic) throw ModelFormatException("not a TNN1 model file");
  if (const auto v = readU32(bytes, 4); v != kModelFormatVersion) {
    throw ModelFormatException("model format " + std::to_string(v) + ", expected " +
                               std::to_string(kModelFormatVersion));
  }
  if (const auto s = readU32(bytes, 8); s != kFeatureSchema) {
    throw ModelFormatException("model was trained against feature schema " + std::to_string(s) +
                               ", but this build encodes schema " + std::to_string(kFeatureSchema));
  }
  const std::uint32_t count = readU32(bytes, 16);
  if (count == 0 || count > 64) throw ModelFormatException("implausible layer count " + std::to_string(count));

  // Step 2. The layer records, back to back. Sizes are computed in 64 bits so a
  // huge declared shape reads as truncation, never as a wrapped offset.
  std::vector<DenseLayer> layers;
  std::uint64_t d = 20;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (bytes.size() < d + 16) throw ModelFormatException("model truncated in the header of layer " + std::to_string(i));
    const std::uint64_t in = readU32(bytes, d);
    const std::uint64_t out = readU32(bytes, d + 4);
    const std::uint32_t code = readU32(bytes, d + 8);
    const std::uint32_t flags = readU32(bytes, d + 12);
    if (code > 1) throw ModelFormatException("unknown activation code " + std::to_string(code));
    const std::uint64_t start = d + 16;
    const std::uint64_t floats = in * out + out;
    d = start + 4 * floats;
    if (floats > bytes.size() || bytes.size() < d) throw ModelFormatException("model truncated in the body of layer " + std::to_string(i));
    // A layer without outputs holds no weights, so nothing in the file would
    // bound its inputs, and the net's working buffers are as wide as its widest
    // layer. With an output, every input has a weight the file must hold.
    if (out == 0) throw ModelFormatException("layer " + std::to_string(i) + " has no outputs");
    std::vector<float> weights(in * out);
    std::vector<float> biases(out);
    readFloats(bytes, start, weights);
    readFloats(bytes, start + 4 * in * out, biases);
    layers.emplace_back(code == 1 ? Activation::relu : Activation::linear, std::move(biases), static_cast<int>(in),
                        (flags & 2) != 0, static_cast<int>(out), (flags & 1) != 0, std::move(weights));
  }
  // Step 3. The net checks that the layers fit together.
  return DenseNet(std::move(layers));
}

std::vector<std::uint8_t> DenseNet::toBytes() const {
  std::vector<std::uint8_t> out;
  writeU32(out, kModelMagic);
  writeU32(out, kModelFormatVersion);
  writeU32(out, kFeatureSchema);
  writeU32(out, 0);
  writeU32(out, static_cast<std::uint32_t>(_layers.size()));
  for (const DenseLayer& l : _layers) {
    writeU32(out, static_cast<std::uint32_t>(l.inputs));
    writeU32(out, static_cast<std::uint32_t>(l.outputs));
    writeU32(out, l.activation == Activation::relu ? 1 : 0);
    writeU32(out, (l.residual ? 1u : 0u) | (l.sparse ? 2u : 0u));
    for (float w : l.weights) writeFloat(out, w);
    for (float b : l.biases) writeFloat(out, b);
  }
  return out;
}

void DenseNet::forward(std::span<const float> input, std::span<float> output, VectorUnit unit) {
  const NetKernels& kernels = netKernels(unit);
  const DenseLayer& first = _layers.front();
  assert(input.size() >= static_cast<std::size_t>(first.inputs));
  std::copy_n(input.data(), first.inputs, _bufferA.data());
  float* a = _bufferA.data();
  float* b = _bufferB.data();
  for (std::size_t i = 0; i < _layers.size(); ++i) {
    if (_layers[i].sparse) {
      _forwardSparse(i, kernels, a, b);
    } else {
      _forwardDense(i, kernels, a, b);
    }
    std::swap(a, b);
  }
  const int outs = _layers.back().outputs;
  assert(output.size() >= static_cast<std::size_t>(outs));
  std::copy_n(a, outs, output.data());
}

void DenseNet::_forwardDense(std::size_t index, const NetKernels& kernels, const float* in, float* out) {
  const DenseLayer& layer = _layers[index];
  for (int k = 0; k < layer.inputs; ++k) _inputs[k] = in[k];
  // Each sum starts at the bias and adds the products in input order, in
  // double; it is rounded to float once.
  kernels.denseSums(_weights[index].data(), _biases[index].data(), _inputs.data(), layer.inputs,
                    denseBlocks(layer.outputs), _sums.data());
  for (int j = 0; j < layer.outputs; ++j) {
    double sum = _sums[j];
    if (layer.residual) sum += in[j];
    float v = static_cast<float>(sum);
    if (layer.activation == Activation::relu && !(v > 0.0f)) v = 0.0f;
    out[j] = v;
  }
}

void DenseNet::_forwardSparse(std::size_t index, const NetKernels& kernels, const float* in, float* out) {
  const DenseLayer& layer = _layers[index];
  const int outputs = layer.outputs;
  std::copy_n(layer.biases.data(), outputs, out);
  const float* weights = layer.weights.data();
  for (int i = 0; i < layer.inputs; ++i) {
    const float x = in[i];
    if (x == 0.0f) continue;
    // The product of two floats is exact in double, so each addition is
    // rounded once, when it is stored.
    kernels.addScaledRow(out, weights + static_cast<std::size_t>(i) * outputs, x, outputs);
  }
  for (int j = 0; j < outputs; ++j) {
    if (layer.residual) out[j] += in[j];
    if (layer.activation == Activation::relu && out[j] < 0.0f) out[j] = 0.0f;
  }
}

void softmax(std::span<const float> values, std::span<float> out) {
  assert(values.size() == 6 && out.size() >= 6);
  float m = values[0];
  for (float v : values) m = std::max(m, v);
  // Each stored value is the exact result rounded once to float: the
  // difference and the exponential in double, the sum of the stored values in
  // double, each quotient rounded when it is stored.
  double s = 0.0;
  for (int i = 0; i < 6; ++i) {
    out[i] = static_cast<float>(std::exp(static_cast<double>(values[i]) - static_cast<double>(m)));
    s += out[i];
  }
  if (s > 0.0 && std::isfinite(s)) {
    for (int i = 0; i < 6; ++i) out[i] = static_cast<float>(out[i] / s);
  } else {
    for (int i = 0; i < 6; ++i) out[i] = 1.0f / 6.0f;
  }
}

}  // namespace tolvan
