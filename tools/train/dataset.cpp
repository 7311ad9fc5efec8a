/*
 * Writes training samples as sparse binary records and loads them back. SampleWriter puts the
 * magic and the shape at the front once, then one record per write; readSamples checks both before
 * it appends records to a Dataset. Numbers are stored in the machine's own byte order, so writer
 * and reader must share it.
 */
#include "dataset.h"

#include <cstring>
#include <stdexcept>

namespace tolvan::train {

namespace {

constexpr char kMagic[4] = {'T', 'T', 'D', '1'};

void put(std::FILE* f, const void* data, std::size_t size) {
  if (std::fwrite(data, 1, size, f) != size) throw std::runtime_error("cannot write samples");
}

bool get(std::FILE* f, void* data, std::size_t size) { return std::fread(data, 1, size, f) == size; }

}  // namespace

SampleWriter::SampleWriter(const std::string& path, int features, int targets)
    : _file(std::fopen(path.c_str(), "wb")), _features(features), _targets(targets) {
  if (!_file) throw std::runtime_error("cannot open " + path);
  put(_file, kMagic, 4);
  const std::uint32_t header[2] = {static_cast<std::uint32_t>(features), static_cast<std::uint32_t>(targets)};
  put(_file, header, sizeof header);
}

SampleWriter::~SampleWriter() { std::fclose(_file); }

void SampleWriter::write(std::span<const float> features, std::span<const float> target) {
  // The count precedes the pairs, hence two passes: {0, 0.5, 0, 1} gives 2, then (1, 0.5) and (3,
  // 1). Count and indexes are 16 bits wide, which limits the feature count to 65535.
  std::uint16_t nnz = 0;
  for (int i = 0; i < _features; ++i) nnz += features[i] != 0.0f;
  put(_file, &nnz, sizeof nnz);
  for (int i = 0; i < _features; ++i) {
    if (features[i] == 0.0f) continue;
    const std::uint16_t idx = static_cast<std::uint16_t>(i);
    put(_file, &idx, sizeof idx);
    put(_file, &features[i], sizeof(float));
  }
  put(_file, target.data(), sizeof(float) * static_cast<std::size_t>(_targets));
  ++_count;
  // Flushing every 1000 samples bounds what a killed run loses.
  if (_count % 1000 == 0) std::fflush(_file);
}

void readSamples(const std::string& path, Dataset& into) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  char magic[4];
  std::uint32_t header[2];
  if (!get(f, magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !get(f, header, sizeof header)) {
    std::fclose(f);
    throw std::runtime_error("not a sample file: " + path);
  }
  // Zero features means no shape yet: the first file sets it, and later files must match.
  if (into.features == 0) {
    into.features = static_cast<int>(header[0]);
    into.targets = static_cast<int>(header[1]);
  } else if (into.features != static_cast<int>(header[0]) || into.targets != static_cast<int>(header[1])) {
    std::fclose(f);
    throw std::runtime_error("sample files of different shapes: " + path);
  }
  for (;;) {
    std::uint16_t nnz;
    if (!get(f, &nnz, sizeof nnz)) break;
    Sample s;
    s.index.resize(nnz);
    s.value.resize(nnz);
    bool ok = true;
    // The order mirrors SampleWriter::write; two non-zero features and three targets take 2 + 2 *
    // 6 + 12 = 26 bytes.
    for (int i = 0; i < nnz && ok; ++i) ok = get(f, &s.index[i], 2) && get(f, &s.value[i], 4);
    s.target.resize(header[1]);
    ok = ok && get(f, s.target.data(), 4 * header[1]);
    if (!ok) break;  // a sample cut off by a stopped generator is dropped
    into.samples.push_back(std::move(s));
  }
  std::fclose(f);
}

}  // namespace tolvan::train
