// The inner loops of a net's forward pass, built twice from one source: a
// portable build and, on x86-64 processors that have it, an AVX2 build. Both
// do the same operations in the same order for every output (no fused
// multiply-add, no reordered sum), so their results agree bit for bit.
// A dense layer's weights arrive as doubles, in blocks of outputs, so that
// several outputs' sums advance at once.
#pragma once

#include <cstddef>

namespace tolvan {

// How many outputs of a dense layer are summed side by side; a dense layer's
// weights are stored in blocks of this many outputs (see packDenseWeights).
inline constexpr int kDenseLanes = 16;

enum class VectorUnit { best, portable };

struct NetKernels {
  // out[j] = float(double(out[j]) + double(row[j]) * x) for every j < count.
  void (*addScaledRow)(float* out, const float* row, double x, int count);
  // For each block b of kDenseLanes outputs and lane l:
  //   sums[b·L + l] = biases[b·L + l] + packed[(b·inputs + k)·L + l] · in[k], added for k = 0, 1, …
  void (*denseSums)(const double* packed, const double* biases, const double* in, int inputs, int blocks,
                    double* sums);
};

// The portable kernels, or the fastest the processor runs.
const NetKernels& netKernels(VectorUnit unit);

// Number of output blocks of a dense layer.
inline int denseBlocks(int outputs) { return (outputs + kDenseLanes - 1) / kDenseLanes; }

}  // namespace tolvan
