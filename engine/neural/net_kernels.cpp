/*
 * Holds two loops, each written once as an inlined body and compiled through thin wrappers, which
 * netKernels hands out as a table of function pointers. One loop adds a scaled weight row to float
 * outputs; the other builds the sums of whole output blocks in double. The wrappers differ in the
 * instruction set they are compiled for and in vector width, not in the order of additions for an
 * output.
 */
#include "neural/net_kernels.h"

#include <cstring>

namespace tolvan {

namespace {

// Forced inline so the loop is compiled with the instruction set of the wrapper that calls it; a
// separate function would keep the baseline set.
[[gnu::always_inline]] inline void addScaledRowBody(float* out, const float* row, double x, int count) {
  for (int j = 0; j < count; ++j) out[j] = static_cast<float>(static_cast<double>(out[j]) + static_cast<double>(row[j]) * x);
}

// W doubles side by side: two fill an SSE2 register, four an AVX register.
// (Spelled per width: an alias template would drop the attribute.)
template <int W>
struct DoubleVectorOf;
template <>
struct DoubleVectorOf<2> {
  typedef double type __attribute__((vector_size(16)));
};
template <>
struct DoubleVectorOf<4> {
  typedef double type __attribute__((vector_size(32)));
};
template <int W>
using DoubleVector = typename DoubleVectorOf<W>::type;

// Each lane is one output's sum, taken in input order: the lanes only let
// several outputs advance at once.
template <int W>
[[gnu::always_inline]] inline void denseSumsBody(const double* packed, const double* biases, const double* in,
                                                 int inputs, int blocks, double* sums) {
  // With 16 lanes this is eight vectors for W = 2 and four for W = 4; W has to divide kDenseLanes,
  // or the last lanes would be left out.
  constexpr int kVectors = kDenseLanes / W;
  static_assert(sizeof(DoubleVector<W>) == W * sizeof(double));
  for (int b = 0; b < blocks; ++b) {
    DoubleVector<W> acc[kVectors];
    // Copied with memcpy because the arrays promise only the alignment of a double, while a vector
    // access would assume 16 or 32 bytes.
    for (int v = 0; v < kVectors; ++v) std::memcpy(&acc[v], biases + b * kDenseLanes + v * W, sizeof acc[v]);
    // With 10 inputs, block 2 starts at 2 * 10 * 16 = 320. The factors are widened first so that a
    // large net cannot overflow int.
    const double* w = packed + static_cast<std::size_t>(b) * static_cast<std::size_t>(inputs) * kDenseLanes;
    for (int k = 0; k < inputs; ++k, w += kDenseLanes) {
      const double x = in[k];
      for (int v = 0; v < kVectors; ++v) {
        DoubleVector<W> weights;
        std::memcpy(&weights, w + v * W, sizeof weights);
        acc[v] += weights * x;
      }
    }
    // Writes whole blocks, padding lanes included: 20 outputs make two blocks, so sums needs room
    // for 32 doubles.
    for (int v = 0; v < kVectors; ++v) std::memcpy(sums + b * kDenseLanes + v * W, &acc[v], sizeof acc[v]);
  }
}

void addScaledRowPortable(float* out, const float* row, double x, int count) {
  addScaledRowBody(out, row, x, count);
}
void denseSumsPortable(const double* packed, const double* biases, const double* in, int inputs, int blocks,
                       double* sums) {
  denseSumsBody<2>(packed, biases, in, inputs, blocks, sums);
}

constexpr NetKernels kPortable{addScaledRowPortable, denseSumsPortable};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOLVAN_NET_AVX2 1

// AVX2 alone, without FMA: a fused multiply-add would round differently.
[[gnu::target("avx2")]] void addScaledRowAvx2(float* out, const float* row, double x, int count) {
  addScaledRowBody(out, row, x, count);
}
[[gnu::target("avx2")]] void denseSumsAvx2(const double* packed, const double* biases, const double* in, int inputs,
                                           int blocks, double* sums) {
  denseSumsBody<4>(packed, biases, in, inputs, blocks, sums);
}

constexpr NetKernels kAvx2{addScaledRowAvx2, denseSumsAvx2};
#endif

}  // namespace

const NetKernels& netKernels(VectorUnit unit) {
#ifdef TOLVAN_NET_AVX2
  // The processor is asked once, at the first call; later calls reuse the answer.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (unit == VectorUnit::best && avx2) return kAvx2;
#else
  (void)unit;
#endif
  return kPortable;
}

}  // namespace tolvan
