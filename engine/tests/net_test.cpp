/*
 * Checks the neural nets from raw file bytes up to the three heads. Model bytes are written by
 * hand or from seeded nets, decoded into a DenseNet, run through forward, and compared with worked
 * numbers or with referenceForward, a plain second evaluation of the same layers. Format errors
 * are compared by exact text, so rewording a message in the model code breaks a row here. The
 * allocation test relies on the replaced operators below, which count for the whole program, so it
 * compares two readings of the counter instead of expecting an absolute value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <cstring>
#include <new>

#include "neural/features.h"
#include "neural/model.h"
#include "neural/neural_service.h"
#include "neural_support.h"

// GCC cannot see that the replaced operators below pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every allocation of the test program, to show that forward makes none.
namespace {
// Atomic because operator new can be called from several threads at once. The constant initial
// value is in place before other globals are built, so their allocations are counted from zero
// too.
std::atomic<long long> gAllocations{0};
}
// The standard array form forwards to this operator, so vectors, strings and new[] all pass
// through the counter. malloc(0) may return null, which would look like exhausted memory, hence
// the request for one byte.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (a stable sort's buffer), or a sanitizer's own would
// hand out memory that the delete below frees with free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Counted like the throwing form, but a failure is reported by returning null: the function is
  // noexcept, so a throw here would end the program.
  ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
// Compilers with sized deallocation call this form. The size is not needed, since free finds the
// block by its address.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tolvan {
namespace {

using testing::FileWriter;

// Returns the bare message, without the type name that what() puts in front. Only
// ModelFormatException is caught, so any other exception escapes and fails the calling test.
std::string formatError(const std::vector<std::uint8_t>& bytes) {
  try {
    DenseNet::fromBytes(bytes);
  } catch (const ModelFormatException& e) {
    return e.message();
  }
  return "(accepted)";
}

TEST(ModelFile, EveryFormatCheckHasItsMessage) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  // Takes the bytes by value, so cutting them leaves oneLayer whole for the rows that follow.
  auto truncated = [](std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(n);
    return b;
  };
  // The file has 48 bytes: 20 of file header, 16 of layer header, then two weights and one bias of
  // 4 bytes each. Cutting it to 30 therefore ends inside the layer header, and to 47 inside the
  // body.
  const auto oneLayer = FileWriter().header(1).zeros(2, 1).bytes;
  // Rows for a given check leave the fields before it valid, so the expected message can only come
  // from that check. The 19-byte row is one byte short of the file header. The last two rows show
  // that bytes after the final layer are tolerated.
  const std::vector<Case> cases = {
      {"19 bytes", std::vector<std::uint8_t>(19), "model file is too short to be a net"},
      {"no layers", FileWriter().header(0).bytes, "implausible layer count 0"},
      {"65 layers", FileWriter().header(65).bytes, "implausible layer count 65"},
      {"magic as text", [] {
         auto b = FileWriter().header(1).zeros(2, 1).bytes;
         // The header stores its first number low byte first, so a good file starts with 31 4E 4E
         // 54. These are the same four bytes in the opposite order, which must be refused.
         b[0] = 0x54, b[1] = 0x4E, b[2] = 0x4E, b[3] = 0x31;
         return b;
       }(), "not a TNN1 model file"},
      {"version 2", FileWriter().header(1, 2).zeros(2, 1).bytes, "model format 2, expected 1"},
      {"schema 3", FileWriter().header(1, 1, 3).zeros(2, 1).bytes,
       "model was trained against feature schema 3, but this build encodes schema 1"},
      {"cut in layer header", truncated(oneLayer, 30), "model truncated in the header of layer 0"},
      {"cut in layer body", truncated(oneLayer, oneLayer.size() - 1), "model truncated in the body of layer 0"},
      {"cut in second header", FileWriter().header(2).zeros(2, 2).bytes, "model truncated in the header of layer 1"},
      {"huge declared shape", FileWriter().header(1).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0).u32(0).bytes,
       "model truncated in the body of layer 0"},
      // No outputs means no weights: nothing in the file would bound the inputs.
      {"inputs without outputs", FileWriter().header(1).u32(1u << 27).u32(0).u32(0).u32(0).bytes,
       "layer 0 has no outputs"},
      {"2^31-1 inputs", FileWriter().header(1).u32(0x7FFFFFFF).u32(0).u32(0).u32(0).bytes, "layer 0 has no outputs"},
      {"second layer without outputs", FileWriter().header(2).zeros(2, 1).u32(1).u32(0).u32(0).u32(0).bytes,
       "layer 1 has no outputs"},
      {"activation 2", FileWriter().header(1).layer(2, 1, 2, 0, {0, 0}, {0}).bytes, "unknown activation code 2"},
      {"layers do not chain", FileWriter().header(2).zeros(120, 64).zeros(32, 7).bytes,
       "layer 1 input 32 does not match layer 0 output 64"},
      {"residual 8 to 9", FileWriter().header(1).zeros(8, 9, 1).bytes,
       "residual layer needs matching dims, got 8 -> 9"},
      {"valid", oneLayer, "(accepted)"},
      {"valid with trailing bytes", FileWriter().header(1).zeros(2, 1).u32(7).bytes, "(accepted)"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatError(c.bytes), c.message) << c.name;
}

TEST(ModelFile, ExceptionPrintsItsTypeBeforeTheMessage) {
  const ModelFormatException e("net has no layers");
  EXPECT_STREQ(e.what(), "ModelFormatException: net has no layers");
  // A net built directly from an empty layer list fails with the same exception type as a bad
  // file, so callers need a single catch.
  EXPECT_THROW(DenseNet({}), ModelFormatException);
}

TEST(DenseLayer, ChecksItsOwnShape) {
  // Takes any callable, because every case builds its layer from different arguments and the
  // exception has to rise inside the try.
  auto message = [](auto build) {
    try {
      build();
    } catch (const ModelFormatException& e) {
      return e.message();
    }
    return std::string("(accepted)");
  };
  // Two inputs and three outputs need 2 * 3 = 6 weights. The two biases are wrong as well, so this
  // also fixes that the weight count is checked first.
  EXPECT_EQ(message([] { DenseLayer(Activation::linear, {0, 0}, 2, false, 3, false, {1, 2, 3, 4, 5}); }),
            "layer expects 6 weights, got 5");
  EXPECT_EQ(message([] { DenseLayer(Activation::linear, {0}, 2, false, 3, false, {1, 2, 3, 4, 5, 6}); }),
            "layer expects 3 biases, got 1");
}

// By hand: 0.25 + 0.5 * 2 - 1 * 3 = -1.75, which code 0 passes through and code 1 clamps to 0.
// Flag 2 selects the sparse layout; with a single output both layouts store the weights in the
// same order, so the results must agree.
TEST(DenseNet, OneLayerWorkedEvaluations) {
  struct Case {
    std::uint32_t code;
    std::uint32_t flags;
    float expected;
  };
  for (const Case& c : {Case{0, 0, -1.75f}, Case{1, 0, 0.0f}, Case{0, 2, -1.75f}, Case{1, 2, 0.0f}}) {
    DenseNet net = DenseNet::fromBytes(FileWriter().header(1).layer(2, 1, c.code, c.flags, {0.5f, -1.0f}, {0.25f}).bytes);
    float out[1];
    const float in[2] = {2, 3};
    net.forward(in, out);
    EXPECT_FLOAT_EQ(out[0], c.expected) << c.code << " " << c.flags;
  }
}

TEST(DenseNet, SparseLayoutIsInputMajor) {
  // Weight of input i for output j: dense at j*I + i, sparse at i*O + j.
  const std::vector<float> dense = {1, 2, 3, 4, 5, 6};   // rows per output: (1,2) (3,4) (5,6)
  const std::vector<float> sparse = {1, 3, 5, 2, 4, 6};  // rows per input
  // With input (0, 2) only the second weight of each output counts: 0.5 + 2 * 2 = 4.5, 0 + 4 * 2 =
  // 8 and -1 + 6 * 2 = 11. The weight 4 sits at 1 * 2 + 1 = 3 in the dense list and at 1 * 3 + 1 =
  // 4 in the sparse one.
  DenseNet a = DenseNet::fromBytes(FileWriter().header(1).layer(2, 3, 0, 0, dense, {0.5f, 0, -1}).bytes);
  DenseNet b = DenseNet::fromBytes(FileWriter().header(1).layer(2, 3, 0, 2, sparse, {0.5f, 0, -1}).bytes);
  const float in[2] = {0, 2};  // a zero input is skipped by the sparse pass
  float outA[3], outB[3];
  a.forward(in, outA);
  b.forward(in, outB);
  for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(outA[j], outB[j]);
  // An absolute value as well, since two nets that misread their weights in the same way would
  // still agree with each other.
  EXPECT_FLOAT_EQ(outA[1], 8.0f);
}

TEST(DenseNet, SparseLayerRoundsEachAdditionOnce) {
  // Two outputs; with these fractions rounding the product to float before the
  // addition lands one bit away from the exact sum rounded once.
  const float w[4] = {0.3f, -0.7f, 0.3f, 1.1f};  // input-major: (w00 w01) (w10 w11)
  const float bias[2] = {0.25f, -0.1f};
  DenseNet net = DenseNet::fromBytes(
      FileWriter().header(1).layer(2, 2, 0, 2, {w[0], w[1], w[2], w[3]}, {bias[0], bias[1]}).bytes);
  const float in[2] = {0.3f, 0.6f};
  float out[2];
  net.forward(in, out);
  for (int j = 0; j < 2; ++j) {
    // The product of two floats fits exactly into a double, so it adds no rounding of its own. The
    // cast after each input matters: the sparse pass keeps its running sums as floats.
    const float first = static_cast<float>(double(bias[j]) + double(w[j]) * double(in[0]));
    const float expected = static_cast<float>(double(first) + double(w[2 + j]) * double(in[1]));
    // Exact equality on purpose: EXPECT_FLOAT_EQ tolerates a few units in the last place and would
    // miss the one-bit difference this test is about.
    EXPECT_EQ(out[j], expected) << j;
  }
  EXPECT_EQ(out[0], 0.520000041f);  // the float product gives 0.519999981
}

// The weights are the identity, so each output is twice its input before the activation: 3 and -8,
// then 3 and 0. Clamping before the addition would give -4 for the second output, so the order is
// fixed here.
TEST(DenseNet, ResidualAddsTheLayerInput) {
  DenseNet net = DenseNet::fromBytes(FileWriter().header(1).layer(2, 2, 1, 1, {1, 0, 0, 1}, {0, 0}).bytes);
  const float in[2] = {1.5f, -4};
  float out[2];
  net.forward(in, out);
  EXPECT_FLOAT_EQ(out[0], 3.0f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
}

// The evaluation exactly as the model format defines it, one output at a time.
std::vector<float> referenceForward(const DenseNet& net, std::vector<float> a) {
  for (const DenseLayer& l : net.layers()) {
    std::vector<float> b(l.biases);
    const std::size_t ins = static_cast<std::size_t>(l.inputs), outs = static_cast<std::size_t>(l.outputs);
    for (std::size_t j = 0; j < outs; ++j) {
      if (l.sparse) {
        for (std::size_t i = 0; i < ins; ++i) {
          // Skipping zeros is part of the result, not only a saving: a running sum of -0.0 plus a
          // zero product would turn into +0.0, and the comparison below looks at bits.
          if (a[i] != 0.0f) b[j] = static_cast<float>(double(b[j]) + double(l.weights[i * outs + j]) * double(a[i]));
        }
        // Reads the input by output index, which works because residual layers are required to
        // have equal input and output widths.
        if (l.residual) b[j] += a[j];
        if (l.activation == Activation::relu && b[j] < 0.0f) b[j] = 0.0f;
      } else {
        double sum = l.biases[j];
        for (std::size_t k = 0; k < ins; ++k) sum += double(l.weights[j * ins + k]) * double(a[k]);
        if (l.residual) sum += a[j];
        b[j] = static_cast<float>(sum);
        // Unlike the sparse test for b[j] < 0, this form also turns NaN and -0.0 into +0.0. The
        // two conditions are not interchangeable.
        if (l.activation == Activation::relu && !(b[j] > 0.0f)) b[j] = 0.0f;
      }
    }
    a = std::move(b);
  }
  return a;
}

TEST(DenseNet, EveryVectorUnitMatchesTheFormatBitForBit) {
  const AssetReader read = modelFolderReader(shippedModelFolder());
  std::vector<DenseNet> nets;
  for (const char* file : {"hand.bin", "world.bin", "play.bin"}) nets.push_back(DenseNet::fromBytes(*read(file)));
  // Odd widths leave a partial block of outputs; a residual layer adds its input.
  std::vector<DenseLayer> layers = testing::seededNet({37, 21, 21, 5}, 4, 0.7f).layers();
  // Rebuilds the middle layer with the residual flag set and the same weights. It is the one layer
  // of this net that allows it, going from 21 to 21.
  layers[1] = DenseLayer(Activation::relu, layers[1].biases, 21, false, 21, true, layers[1].weights);
  nets.emplace_back(std::move(layers));

  PascalRandom random(11);
  for (DenseNet& net : nets) {
    std::vector<float> in(static_cast<std::size_t>(net.inputs()));
    std::vector<float> best(static_cast<std::size_t>(net.outputs())), portable(best.size());
    for (int trial = 0; trial < 20; ++trial) {
      // Mostly zeros and ones as the encoders write them, some fractions.
      for (float& x : in) {
        const int r = random.next(10);
        // Of ten equally likely draws six give 0, two give 1 and two give a fraction. The fraction
        // runs from -1 for a draw of 0 to about 1.006 for 2000, and dividing by 997 leaves few
        // values that a float holds exactly, so rounding is exercised.
        x = r < 6 ? 0.0f : r < 8 ? 1.0f : static_cast<float>(random.next(2001)) / 997.0f - 1.0f;
      }
      net.forward(in, best, VectorUnit::best);
      net.forward(in, portable, VectorUnit::portable);
      const std::vector<float> expected = referenceForward(net, in);
      // Compares bits, which tells -0.0 from +0.0 and accepts identical NaNs; comparing with ==
      // would do neither.
      EXPECT_EQ(std::memcmp(best.data(), expected.data(), best.size() * sizeof(float)), 0) << net.inputs();
      EXPECT_EQ(std::memcmp(portable.data(), expected.data(), best.size() * sizeof(float)), 0) << net.inputs();
    }
  }
}

TEST(DenseNet, BytesRoundTrip) {
  const DenseNet net = testing::seededNet({197, 16, 8, 3}, 9);
  const auto bytes = net.toBytes();
  // Compares bytes instead of nets, so a field lost in reading or written in another order shows
  // up.
  EXPECT_EQ(DenseNet::fromBytes(bytes).toBytes(), bytes);
}

TEST(DenseNet, ForwardAllocatesNothing) {
  NeuralModel model = testing::seededModel();
  std::vector<float> world(kWorldFeatureCount, 0.0f), hand(kHandFeatureCount, 0.0f), play(kPlayFeatureCount, 0.0f);
  // One feature set per head, so the sparse first layers have a column to add and do not skip all
  // their inputs.
  world[3] = hand[5] = play[240] = 1.0f;
  // Read after the model and the input vectors exist, so that only the evaluations fall between
  // the two readings. An allocation by another thread in that time would count as well.
  const long long before = gAllocations.load();
  for (int i = 0; i < 100; ++i) {
    model.world.evaluate(world);
    model.play.evaluate(play);
    model.hand.bandProbabilities(model.hand.evaluate(hand));
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
}

TEST(Heads, RejectNetsOfTheWrongShape) {
  struct Case {
    ModelBytes hand, play, world;
    std::string message;
  };
  // The first five rows spoil a single file by one wrong width, with the other two valid. In the
  // last row all three are bad, and only the play file's message may appear.
  const std::vector<Case> cases = {
      {testing::seededNet({121, 4, 7}, 1).toBytes(), testing::playBytes(), testing::worldBytes(),
       "hand net takes 121 inputs, but the encoder produces 120"},
      {testing::seededNet({120, 4, 6}, 1).toBytes(), testing::playBytes(), testing::worldBytes(),
       "hand net has 6 outputs, expected 7"},
      {testing::handBytes(), testing::playBytes(), testing::seededNet({196, 3}, 1).toBytes(),
       "world net takes 196 inputs, but the encoder produces 197"},
      {testing::handBytes(), testing::playBytes(), testing::seededNet({197, 2}, 1).toBytes(),
       "world net has 2 outputs, expected 3"},
      {testing::handBytes(), testing::seededNet({241, 24}, 1).toBytes(), testing::worldBytes(),
       "play net has 24 outputs, expected 27"},
      // With several bad files the play file's error comes first.
      {ModelBytes(3), testing::seededNet({240, 27}, 1).toBytes(), ModelBytes(3),
       "play net takes 240 inputs, but the encoder produces 241"},
  };
  for (const Case& c : cases) {
    try {
      NeuralModel::fromBytes(c.hand, c.play, c.world);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ModelFormatException& e) {
      EXPECT_EQ(e.message(), c.message);
    }
    // The same bytes through the non-throwing entry: the error becomes an empty optional.
    EXPECT_FALSE(NeuralModel::tryFromBytes(c.hand, c.play, c.world).has_value());
  }
}

TEST(Heads, TryFromBytesNeedsAllThreeFiles) {
  EXPECT_TRUE(NeuralModel::tryFromBytes(testing::handBytes(), testing::playBytes(), testing::worldBytes()));
  EXPECT_FALSE(NeuralModel::tryFromBytes(std::nullopt, testing::playBytes(), testing::worldBytes()));
  EXPECT_FALSE(NeuralModel::tryFromBytes(testing::handBytes(), std::nullopt, testing::worldBytes()));
  EXPECT_FALSE(NeuralModel::tryFromBytes(testing::handBytes(), testing::playBytes(), std::nullopt));
  // Declares 4294967295 inputs but no outputs, so no weight bytes have to follow. It must come
  // back as an empty result, not as an escaping exception or a huge allocation.
  const ModelBytes huge = FileWriter().header(1).u32(0xFFFFFFFF).u32(0).u32(0).u32(0).bytes;
  EXPECT_FALSE(NeuralModel::tryFromBytes(testing::handBytes(), huge, testing::worldBytes()));
}

TEST(Softmax, SumsToOneOrFallsBackToUniform) {
  float out[6];
  const float equal[6] = {3, 3, 3, 3, 3, 3};
  softmax(equal, out);
  for (float p : out) EXPECT_FLOAT_EQ(p, 1.0f / 6.0f);
  const float inf = std::numeric_limits<float>::infinity();
  // Subtracting the largest value gives infinity minus infinity, which is NaN, so no usable
  // distribution exists and all six entries must become 1/6.
  const float withInfinity[6] = {0, inf, 1, 2, 3, 4};
  softmax(withInfinity, out);
  for (float p : out) EXPECT_FLOAT_EQ(p, 1.0f / 6.0f);
  // The exponentials are 1, 3, 1, 1, 1, 1 with sum 8, hence 3/8 for the second entry and 1/8 for
  // the others.
  const float mixed[6] = {0, std::log(3.0f), 0, 0, 0, 0};
  softmax(mixed, out);
  EXPECT_NEAR(out[1], 3.0f / 8.0f, 1e-6);
  EXPECT_NEAR(out[0], 1.0f / 8.0f, 1e-6);
}

TEST(Softmax, RoundsEachStoredValueOnce) {
  const float values[6] = {0.47f, -0.7f, 1.3f, 0.25f, -2.31f, 0.9f};
  float out[6];
  softmax(values, out);
  double e[6], sum = 0;
  for (int i = 0; i < 6; ++i) {
    // Subtracting the largest value makes the biggest exponential exactly 1, so none can overflow.
    // Each exponential is rounded to float once, while sum and quotient stay in double until the
    // final cast.
    e[i] = static_cast<float>(std::exp(double(values[i]) - double(values[2])));  // 1.3 is the largest
    sum += e[i];
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], static_cast<float>(e[i] / sum)) << i;
}

}  // namespace
}  // namespace tolvan
