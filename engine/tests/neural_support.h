// Small nets for tests: seeded weights in the shapes the heads require, and
// the byte writer for hand-made model files.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "neural/model.h"
#include "rules/rng.h"

namespace tolvan::testing {

// Builds a net from a list of layer widths: {120, 16, 7} gives two layers, 120 to 16 and 16 to 7.
// The same seed gives the same net, but the draws run through the layers in order, weights before
// biases, so changing one width shifts every later value.
inline DenseNet seededNet(std::vector<int> sizes, std::uint32_t seed, float scale = 0.1f) {
  PascalRandom random(seed);
  std::vector<DenseLayer> layers;
  for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
    const int in = sizes[l];
    const int out = sizes[l + 1];
    std::vector<float> w(static_cast<std::size_t>(in * out));
    // A draw of 0 gives -scale, 1000 gives 0 and 2000 gives +scale.
    for (float& x : w) x = scale * (static_cast<float>(random.next(2001)) / 1000.0f - 1.0f);
    std::vector<float> b(static_cast<std::size_t>(out));
    for (float& x : b) x = scale * (static_cast<float>(random.next(2001)) / 1000.0f - 1.0f);
    const bool last = l + 2 == sizes.size();
    // Only the first layer is sparse, as it sees the mostly empty feature vector. The last one is
    // linear, so its outputs may be negative.
    layers.emplace_back(last ? Activation::linear : Activation::relu, b, in, l == 0, out, false, w);
  }
  return DenseNet(std::move(layers));
}

inline ModelBytes handBytes(std::uint32_t seed = 1) { return seededNet({120, 16, 7}, seed).toBytes(); }
inline ModelBytes worldBytes(std::uint32_t seed = 2) { return seededNet({197, 16, 3}, seed).toBytes(); }
inline ModelBytes playBytes(std::uint32_t seed = 3) { return seededNet({241, 16, 27}, seed).toBytes(); }

inline NeuralModel seededModel() { return NeuralModel::fromBytes(handBytes(), playBytes(), worldBytes()); }

// Model-file bytes written field by field.
struct FileWriter {
  std::vector<std::uint8_t> bytes;
  FileWriter& u32(std::uint32_t v) {
    // Low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  FileWriter& f32(float f) {
    std::uint32_t raw;
    // Copies the bit pattern; a cast would convert 0.5 to 0.
    std::memcpy(&raw, &f, 4);
    return u32(raw);
  }
  FileWriter& header(std::uint32_t layers, std::uint32_t version = 1, std::uint32_t schema = 1) {
    return u32(0x544E4E31).u32(version).u32(schema).u32(0).u32(layers);
  }
  FileWriter& layer(std::uint32_t in, std::uint32_t out, std::uint32_t code, std::uint32_t flags,
                    const std::vector<float>& weights, const std::vector<float>& biases) {
    // The counts are written as given and not checked against the lists, which lets tests declare
    // shapes that do not match the body.
    u32(in).u32(out).u32(code).u32(flags);
    for (float w : weights) f32(w);
    for (float b : biases) f32(b);
    return *this;
  }
  // A layer of the given shape with zero weights.
  FileWriter& zeros(std::uint32_t in, std::uint32_t out, std::uint32_t flags = 0) {
    return layer(in, out, 0, flags, std::vector<float>(in * out), std::vector<float>(out));
  }
};

}  // namespace tolvan::testing
