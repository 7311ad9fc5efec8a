// tolvan-train: makes the three model files from self-play data.
//   tolvan-train world-data|hand-data|play-data --seed S --count N --out FILE [--seconds T] [--worlds W] [--random PERCENT]
//                    [--player classic|master] [--models DIR] [--search-worlds W] [--label solver|played]
//   tolvan-train fit --kind world|hand|play --data F1,F2,... --out MODEL [--hidden 128,64] [--epochs E]
//                    [--rate R] [--batch B] [--seed S] [--seconds T] [--init MODEL]
//   tolvan-train duel --models DIR [--baseline hard] [--deals N] [--seed S] [--worlds W]
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dataset.h"
#include "duel.h"
#include "generate.h"
#include "mlp.h"
#include "neural/model.h"
#include "neural/neural_service.h"

namespace {

using namespace tolvan;
using namespace tolvan::train;

// Reads key and value pairs from argv[2] on, after the command. A value is taken as it stands, so
// it may itself begin with a dash, and a repeated key keeps its last value. For example "--seed 7
// --count 100" becomes seed=7, count=100.
std::map<std::string, std::string> options(int argc, char** argv) {
  std::map<std::string, std::string> out;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    // rfind from position 0 can match only at the start, so this is a prefix test. The key is
    // stored without its dashes, the form the lookups below use.
    if (key.rfind("--", 0) != 0) throw std::runtime_error("expected an option, got " + key);
    out[key.substr(2)] = argv[i + 1];
  }
  return out;
}

// "128,64" gives two parts. An empty text gives none, a trailing comma adds nothing, but "a,,b"
// keeps the empty part in the middle.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) out.push_back(part);
  return out;
}

// Seed, count and out are required: at() throws when one is absent and main turns that into exit
// code 1. The rest keep the defaults of GenerateOptions.
int generate(const std::string& command, std::map<std::string, std::string>& o) {
  GenerateOptions g;
  g.seed = static_cast<std::uint32_t>(std::stoul(o.at("seed")));
  g.count = std::stoll(o.at("count"));
  g.out = o.at("out");
  if (o.count("seconds")) g.seconds = std::stod(o["seconds"]);
  if (o.count("worlds")) g.worlds = std::stoi(o["worlds"]);
  if (o.count("random")) g.randomPercent = std::stoi(o["random"]);
  const std::string player = o.count("player") ? o["player"] : "classic";
  // Checked before a generator runs, so a misspelt name stops the command instead of silently
  // meaning classic.
  if (player != "classic" && player != "master") throw std::runtime_error("unknown player " + player);
  g.master = player == "master";
  // Filled in for the classic player too, though the generators read the folder only when master
  // is set.
  g.models = o.count("models") ? o["models"] : shippedModelFolder();
  if (o.count("search-worlds")) g.searchWorlds = std::stoi(o["search-worlds"]);
  const std::string label = o.count("label") ? o["label"] : "solver";
  if (label != "solver" && label != "played") throw std::runtime_error("unknown label " + label);
  g.playedLabels = label == "played";
  if (command == "world-data") generateWorldData(g);
  if (command == "hand-data") generateHandData(g);
  if (command == "play-data") generatePlayData(g);
  return 0;
}

// The kind fixes loss and output count together. The counts must equal the target widths the
// generators write: 3 for world, 7 for hand, 27 for play.
int fitCommand(std::map<std::string, std::string>& o) {
  const std::string kind = o.at("kind");
  FitOptions f;
  if (kind == "world") {
    f.loss = Loss::value;
    f.outputs = 3;
  } else if (kind == "hand") {
    f.loss = Loss::bands;
    f.outputs = 7;
  } else if (kind == "play") {
    f.loss = Loss::policy;
    f.outputs = 27;
  } else {
    throw std::runtime_error("unknown kind " + kind);
  }
  if (o.count("hidden")) {
    // The default sizes must go first: "--hidden 256" has to give {256}, not {128, 64, 256}.
    f.hidden.clear();
    for (const auto& h : split(o["hidden"])) f.hidden.push_back(std::stoi(h));
  }
  if (o.count("epochs")) f.epochs = std::stoi(o["epochs"]);
  if (o.count("rate")) f.rate = std::stod(o["rate"]);
  if (o.count("batch")) f.batch = std::stoi(o["batch"]);
  if (o.count("seed")) f.seed = static_cast<std::uint32_t>(std::stoul(o["seed"]));
  if (o.count("seconds")) f.seconds = std::stod(o["seconds"]);
  if (o.count("init")) {
    std::ifstream in(o["init"], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + o["init"]);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    f.init = DenseNet::fromBytes(bytes);
  }
  Dataset data;
  // Every file is read into one Dataset before training, so validation samples are drawn from all
  // of them together.
  for (const auto& file : split(o.at("data"))) readSamples(file, data);
  std::cerr << "fit " << kind << ": " << data.samples.size() << " samples\n";
  DenseNet net = fit(data, f);
  const auto bytes = net.toBytes();
  // The written file must pass the reader and its head, as the game will read it.
  const DenseNet check = DenseNet::fromBytes(bytes);
  if (kind == "world") WorldHead head{check};
  if (kind == "hand") HandHead head{check};
  if (kind == "play") PlayHead head{check};
  // Opening the stream truncates the file, so it comes after the checks: a net that fails them
  // leaves an earlier model in place.
  std::ofstream(o.at("out"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
  std::cerr << "wrote " << o.at("out") << " (" << bytes.size() << " bytes)\n";
  return 0;
}

}  // namespace

// Returns 0 on success, 1 when an exception ends the command, and 2 for an absent or unknown
// command. Options are parsed before the command is looked at, so a malformed option is reported
// first.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: tolvan-train world-data|hand-data|play-data|fit --option value ...\n";
    return 2;
  }
  try {
    const std::string command = argv[1];
    auto o = options(argc, argv);
    if (command == "fit") return fitCommand(o);
    if (command == "duel") {
      DuelOptions d;
      // Unlike the generators, a duel has no default model folder.
      d.models = o.at("models");
      if (o.count("baseline")) d.baseline = o["baseline"];
      if (o.count("deals")) d.deals = std::stoi(o["deals"]);
      if (o.count("seed")) d.seed = std::stoll(o["seed"]);
      if (o.count("worlds")) d.worlds = std::stoi(o["worlds"]);
      runDuel(d);
      return 0;
    }
    if (command == "world-data" || command == "hand-data" || command == "play-data") return generate(command, o);
    std::cerr << "unknown command " << command << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tolvan-train: " << e.what() << '\n';
    return 1;
  }
}
