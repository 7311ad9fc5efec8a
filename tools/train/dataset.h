// Training samples on disk: a sparse feature vector (most entries of our
// one-hot encoders are 0) and a short dense target. File: "TTD1", the feature
// count and the target count, then the samples back to back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace tolvan::train {

struct Sample {
  std::vector<std::uint16_t> index;
  std::vector<float> value;
  std::vector<float> target;
};

class SampleWriter {
 public:
  SampleWriter(const std::string& path, int features, int targets);
  ~SampleWriter();
  void write(std::span<const float> features, std::span<const float> target);
  long long count() const { return _count; }

 private:
  std::FILE* _file;
  int _features;
  int _targets;
  long long _count = 0;
};

struct Dataset {
  int features = 0;
  int targets = 0;
  std::vector<Sample> samples;
};

// Appends the samples of every file; throws std::runtime_error on a bad file.
void readSamples(const std::string& path, Dataset& into);

}  // namespace tolvan::train
