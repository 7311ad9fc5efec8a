// The "Fair deal" panel of an online match's menu: the server's seal (the
// commitment it sent before the first card) in groups of hex digits, and
// once the match's secret is revealed whether it and every deal the person
// saw check out.
#pragma once

#include <string>

#include <QWidget>

#include "async/task.h"
#include "net/fair_deal_check.h"

namespace tolvan {

struct FairDealSummary {
  std::string commitment;
  FairDealVerdict verdict = FairDealVerdict::pending;
};

class FairDealPanel : public QWidget {
  Q_OBJECT
 public:
  explicit FairDealPanel(FairDealSummary summary, QWidget* parent = nullptr);
  // The word shown for the verdict ("verified", "mismatch"), empty while pending.
  QString verdictText() const;

 private:
  FairDealSummary _summary;
};

// Shows the panel as a dialog over context until it is closed.
Task<void> showFairDeal(QWidget* context, FairDealSummary summary);

}  // namespace tolvan
