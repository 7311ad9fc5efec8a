/*
 * Trains a dense net by minibatch Adam and hands it back as a DenseNet. fit shuffles the samples,
 * holds some out, and for each training sample runs forward, lossOf and backward in that order;
 * step then applies the gradients summed over the batch. Sparse samples enter through the first
 * layer, whose weights are laid out by input, while later layers are laid out by output. The
 * activations and gradient sums live in the net between calls, so the order of these calls
 * matters.
 */
#include "mlp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

#include "rules/rng.h"

namespace tolvan::train {

namespace {

// Holds the weights w and biases b, their gradient sums gw and gb, and Adam's running means of the
// gradient (mw, mb) and of its square (vw, vb). With in = 3 and out = 2, the weight of input 1 for
// output 0 sits at 1*2 + 0 = 2 when inputMajor, else at 0*3 + 1 = 1.
struct Layer {
  int in = 0;
  int out = 0;
  bool inputMajor = false;  // weight of input i for output j at i*out + j, else j*in + i
  std::vector<float> w, b, gw, gb, mw, vw, mb, vb;

  float& weight(int i, int j) { return inputMajor ? w[i * out + j] : w[j * in + i]; }
};

// backward reads the activations left by the last forward, so both must be given the same sample
// with no other forward between them. Gradients add up until step clears them.
class Net {
 public:
  Net(int inputs, const std::vector<int>& hidden, int outputs, PascalRandom& random) {
    int in = inputs;
    std::vector<int> sizes = hidden;
    sizes.push_back(outputs);
    for (std::size_t l = 0; l < sizes.size(); ++l) {
      Layer layer;
      layer.in = in;
      layer.out = sizes[l];
      layer.inputMajor = l == 0;
      layer.w.resize(static_cast<std::size_t>(in) * layer.out);
      // The scale follows the number of inputs that are really active, to keep sums at a similar
      // size: 128 inputs give sqrt(2/128) = 0.125, while the first layer uses 24 and gets about
      // 0.289 however many features exist.
      const double scale = std::sqrt(2.0 / (l == 0 ? 24.0 : in));  // about 24 inputs are set in a sample
      for (float& x : layer.w) x = static_cast<float>(normal(random) * scale);
      layer.b.assign(layer.out, 0.0f);
      for (auto* v : {&layer.gw, &layer.mw, &layer.vw}) v->assign(layer.w.size(), 0.0f);
      for (auto* v : {&layer.gb, &layer.mb, &layer.vb}) v->assign(layer.out, 0.0f);
      _layers.push_back(std::move(layer));
      in = sizes[l];
    }
    _acts.resize(_layers.size());
    _grads.resize(_layers.size());
    for (std::size_t l = 0; l < _layers.size(); ++l) {
      _acts[l].resize(_layers[l].out);
      _grads[l].resize(_layers[l].out);
    }
  }

  // Takes over the weights of a net of the same shape, to train on from there.
  void load(const DenseNet& from) {
    const auto& layers = from.layers();
    if (layers.size() != _layers.size()) throw std::runtime_error("--init: the net has another number of layers");
    for (std::size_t l = 0; l < layers.size(); ++l) {
      Layer& L = _layers[l];
      const DenseLayer& d = layers[l];
      // Weights are copied without reordering, so the layout must match as well as the sizes.
      // Residual layers are refused because forward has no such path.
      if (d.inputs != L.in || d.outputs != L.out || d.sparse != L.inputMajor || d.residual) {
        throw std::runtime_error("--init: layer " + std::to_string(l) + " has another shape");
      }
      L.w = d.weights;
      L.b = d.biases;
    }
  }

  // The result refers to the net's own buffer and is overwritten by the next call.
  const std::vector<float>& forward(const Sample& s) {
    Layer& first = _layers[0];
    std::copy(first.b.begin(), first.b.end(), _acts[0].begin());
    for (std::size_t k = 0; k < s.index.size(); ++k) {
      // Only the rows of the sample's listed inputs are visited; an input not listed would add
      // zero.
      const float* row = &first.w[s.index[k] * first.out];
      for (int j = 0; j < first.out; ++j) _acts[0][j] += row[j] * s.value[k];
    }
    // A net without hidden layers has its output here, which must stay linear.
    if (_layers.size() > 1) relu(_acts[0]);
    for (std::size_t l = 1; l < _layers.size(); ++l) {
      Layer& L = _layers[l];
      for (int j = 0; j < L.out; ++j) {
        const float* row = &L.w[j * L.in];
        float sum = L.b[j];
        for (int i = 0; i < L.in; ++i) sum += row[i] * _acts[l - 1][i];
        _acts[l][j] = sum;
      }
      if (l + 1 < _layers.size()) relu(_acts[l]);
    }
    return _acts.back();
  }

  // Adds the gradients for one sample whose output gradient is in outputGrad.
  void backward(const Sample& s, const std::vector<float>& outputGrad) {
    _grads.back() = outputGrad;
    for (std::size_t l = _layers.size() - 1; l >= 1; --l) {
      Layer& L = _layers[l];
      std::vector<float>& below = _grads[l - 1];
      std::fill(below.begin(), below.end(), 0.0f);
      for (int j = 0; j < L.out; ++j) {
        const float g = _grads[l][j];
        // Outputs masked out by the loss have gradient zero, so their whole row can be skipped.
        if (g == 0.0f) continue;
        L.gb[j] += g;
        float* grow = &L.gw[j * L.in];
        const float* row = &L.w[j * L.in];
        for (int i = 0; i < L.in; ++i) {
          grow[i] += g * _acts[l - 1][i];
          below[i] += g * row[i];
        }
      }
      // A rectified unit at zero passes no gradient down. This has to wait until all outputs have
      // added their share to below.
      for (int i = 0; i < L.in; ++i) {
        if (_acts[l - 1][i] <= 0.0f) below[i] = 0.0f;
      }
    }
    Layer& first = _layers[0];
    for (int j = 0; j < first.out; ++j) first.gb[j] += _grads[0][j];
    for (std::size_t k = 0; k < s.index.size(); ++k) {
      float* grow = &first.gw[s.index[k] * first.out];
      for (int j = 0; j < first.out; ++j) grow[j] += _grads[0][j] * s.value[k];
    }
  }

  // One Adam update from the batch's mean gradient. Decay is added to the gradient of weights but
  // not of biases.
  void step(double rate, double decay, int batch) {
    ++_t;
    const double b1 = 0.9, b2 = 0.999, eps = 1e-8;
    // Corrects for means that start at zero. At the first step c1 = 0.1 and c2 = 0.001, which
    // cancel the same factors in m and v, so a weight moves by about rate whatever its gradient's
    // size.
    const double c1 = 1 - std::pow(b1, _t), c2 = 1 - std::pow(b2, _t);
    auto update = [&](std::vector<float>& w, std::vector<float>& g, std::vector<float>& m, std::vector<float>& v,
                      bool decayed) {
      for (std::size_t i = 0; i < w.size(); ++i) {
        double grad = g[i] / batch + (decayed ? decay * w[i] : 0.0);
        // With no gradient and no momentum the weight would not move, so the arithmetic is
        // skipped.
        if (grad == 0.0 && m[i] == 0.0f) continue;
        m[i] = static_cast<float>(b1 * m[i] + (1 - b1) * grad);
        v[i] = static_cast<float>(b2 * v[i] + (1 - b2) * grad * grad);
        w[i] -= static_cast<float>(rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + eps));
        g[i] = 0.0f;
      }
    };
    for (Layer& L : _layers) {
      update(L.w, L.gw, L.mw, L.vw, true);
      update(L.b, L.gb, L.mb, L.vb, false);
    }
  }

  DenseNet toDenseNet() const {
    std::vector<DenseLayer> layers;
    for (std::size_t l = 0; l < _layers.size(); ++l) {
      const Layer& L = _layers[l];
      const bool last = l + 1 == _layers.size();
      layers.emplace_back(last ? Activation::linear : Activation::relu, L.b, L.in, L.inputMajor, L.out, false, L.w);
    }
    return DenseNet(std::move(layers));
  }

 private:
  static void relu(std::vector<float>& v) {
    for (float& x : v) x = std::max(x, 0.0f);
  }
  // Box-Muller: two uniform draws make one normal value. Adding 1 keeps u1 above zero, so the
  // logarithm stays finite when step gives 0.
  static double normal(PascalRandom& r) {
    const double u1 = (r.step() + 1.0) / 4294967297.0;
    const double u2 = r.step() / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

  std::vector<Layer> _layers;
  std::vector<std::vector<float>> _acts, _grads;
  long long _t = 0;
};

// The loss of one sample; writes the gradient with respect to the outputs.
double lossOf(Loss loss, const std::vector<float>& out, const std::vector<float>& target, std::vector<float>& grad) {
  std::fill(grad.begin(), grad.end(), 0.0f);
  switch (loss) {
    case Loss::value: {
      const double d0 = out[0] - target[0];
      const double d1 = out[1] - target[1];
      grad[0] = static_cast<float>(d0);
      // The helper output pulls with half weight and is left out of the returned loss, so the
      // printed figures measure output 0 alone. Output 2 gets no gradient.
      grad[1] = static_cast<float>(0.5 * d1);
      return 0.5 * d0 * d0;
    }
    case Loss::bands:
    case Loss::policy: {
      // Bands skip output 0, whose target is not part of the softmax. A negative target marks an
      // output as excluded, and its gradient stays zero.
      const int from = loss == Loss::bands ? 1 : 0;
      const int to = loss == Loss::bands ? 7 : static_cast<int>(out.size());
      // Subtracting the largest output keeps every exponent at or below zero, so exp cannot
      // overflow: outputs 1000 and 999 become 1 and 0.368, giving 0.731 and 0.269.
      double m = -1e30;
      for (int i = from; i < to; ++i) {
        if (target[i] >= 0) m = std::max(m, static_cast<double>(out[i]));
      }
      double sum = 0;
      for (int i = from; i < to; ++i) {
        if (target[i] >= 0) sum += std::exp(out[i] - m);
      }
      double ce = 0;
      for (int i = from; i < to; ++i) {
        if (target[i] < 0) continue;
        const double p = std::exp(out[i] - m) / sum;
        // The gradient of softmax with cross-entropy: a chosen card at p = 0.7 gets -0.3, which
        // pushes its output up.
        grad[i] = static_cast<float>(p - target[i]);
        if (target[i] > 0) ce -= target[i] * std::log(std::max(p, 1e-12));
      }
      return ce;
    }
  }
  return 0;
}

}  // namespace

// Reorders the caller's samples in place. The one seeded generator serves the split, the initial
// weights and each epoch's order, so changing the order of draws changes the result.
DenseNet fit(Dataset& data, const FitOptions& options) {
  PascalRandom random(options.seed);
  // A seeded shuffle, then the last part held out for validation.
  auto& samples = data.samples;
  for (std::size_t i = samples.size(); i > 1; --i) {
    std::swap(samples[i - 1], samples[static_cast<std::size_t>(random.next(static_cast<int>(i)))]);
  }
  // Rounded down: 1000 samples at 0.05 hold out 50 and train on 950, while fewer than 20 hold out
  // none.
  const std::size_t held = static_cast<std::size_t>(samples.size() * options.validation);
  const std::size_t trainCount = samples.size() - held;
  Net net(data.features, options.hidden, options.outputs, random);
  if (options.init) net.load(*options.init);
  std::vector<float> grad(options.outputs);
  std::vector<std::size_t> order(trainCount);
  for (std::size_t i = 0; i < trainCount; ++i) order[i] = i;
  const auto start = std::chrono::steady_clock::now();
  for (int epoch = 0; epoch < options.epochs; ++epoch) {
    // Only indices below trainCount are shuffled, so held-out samples never reach training.
    for (std::size_t i = order.size(); i > 1; --i) {
      std::swap(order[i - 1], order[static_cast<std::size_t>(random.next(static_cast<int>(i)))]);
    }
    double trainLoss = 0;
    int inBatch = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const Sample& s = samples[order[k]];
      trainLoss += lossOf(options.loss, net.forward(s), s.target, grad);
      net.backward(s, grad);
      // The last batch may be short and is divided by its own size: 950 samples at 128 make seven
      // full batches and one of 54.
      if (++inBatch == options.batch || k + 1 == order.size()) {
        net.step(options.rate, options.decay, inBatch);
        inBatch = 0;
      }
    }
    double validLoss = 0;
    for (std::size_t k = trainCount; k < samples.size(); ++k) {
      validLoss += lossOf(options.loss, net.forward(samples[k]), samples[k].target, grad);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cerr << "epoch " << epoch + 1 << " train " << trainLoss / std::max<std::size_t>(1, trainCount)
              << " validation " << validLoss / std::max<std::size_t>(1, held) << " (" << elapsed << " s)\n";
    // Time is checked only between epochs, so the first one runs to its end even when over the
    // limit.
    if (elapsed > options.seconds) break;
  }
  return net.toDenseNet();
}

}  // namespace tolvan::train
