// The questions and notices put to the person: a prompt holds what the screen
// shows and a one-shot completion that the screen's buttons fulfil. A prompt
// is answered once, or abandoned once (the waiting engine then fails with
// PromptAbandoned, which ends a match quietly).
#pragma once

#include <stdexcept>
#include <string>

#include "async/completion.h"
#include "rules/card.h"
#include "rules/match_engine.h"

namespace tolvan {

struct PromptAbandoned : std::runtime_error {
  PromptAbandoned() : std::runtime_error("the game was put down before this was answered") {}
};

// The question was taken back before it was answered (an online table asks
// again if it still wants the answer); the game goes on.
struct QuestionWithdrawn : std::runtime_error {
  QuestionWithdrawn() : std::runtime_error("the question was taken back") {}
};

enum class PromptAnchor { belowTableCards, aboveHand };
enum class PromptKind { takeWidow, discard, acknowledge, roundResult };

class PromptBase {
 public:
  virtual ~PromptBase() = default;
  virtual PromptKind kind() const = 0;
  virtual void abandon() = 0;
  virtual void withdraw() = 0;
  bool answered() const { return _answered; }

 protected:
  bool _answered = false;
};

template <class T>
class Prompt : public PromptBase {
 public:
  explicit Prompt(Executor& executor) : _completion(executor) {}
  Completion<T> completion() const { return _completion; }

  void abandon() override {
    if (_answered) return;
    _answered = true;
    _completion.fail(PromptAbandoned());
  }

  void withdraw() override {
    if (_answered) return;
    _answered = true;
    _completion.fail(QuestionWithdrawn());
  }

 protected:
  template <class... V>
  void _answer(V&&... value) {
    if (_answered) throw std::logic_error("prompt answered twice");
    _answered = true;
    _completion.complete(std::forward<V>(value)...);
  }

 private:
  Completion<T> _completion;
};

class TakeWidowPrompt : public Prompt<bool> {
 public:
  TakeWidowPrompt(Executor& executor, CardList widow) : Prompt(executor), widow(widow) {}
  PromptKind kind() const override { return PromptKind::takeWidow; }
  const CardList widow;
  const PromptAnchor anchor = PromptAnchor::belowTableCards;
  int widowPoints() const { return cardPoints(widow); }
  void take() { _answer(true); }
  void refuse() { _answer(false); }
};

class DiscardPrompt : public Prompt<CardList> {
 public:
  DiscardPrompt(Executor& executor, int count) : Prompt(executor), count(count) {}
  PromptKind kind() const override { return PromptKind::discard; }
  const int count;
  const PromptAnchor anchor = PromptAnchor::belowTableCards;
  // Throws std::invalid_argument "expected <count>" for a wrong number of cards.
  void confirm(const CardList& cards) {
    if (static_cast<int>(cards.size()) != count) {
      throw std::invalid_argument("expected " + std::to_string(count));
    }
    _answer(cards);
  }
};

class AcknowledgePrompt : public Prompt<void> {
 public:
  using Prompt::Prompt;
  PromptKind kind() const override { return PromptKind::acknowledge; }
  const PromptAnchor anchor = PromptAnchor::aboveHand;
  void ok() { _answer(); }
};

class RoundResultPrompt : public Prompt<void> {
 public:
  RoundResultPrompt(Executor& executor, RoundRecord record) : Prompt(executor), record(record) {}
  PromptKind kind() const override { return PromptKind::roundResult; }
  const RoundRecord record;
  void dismiss() { _answer(); }
};

}  // namespace tolvan
