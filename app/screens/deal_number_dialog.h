// The question of "New game by number…": a field for the deal number that
// refuses anything but a number in range, with the reason under it.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "async/task.h"
#include "core/deal_number.h"

class QWidget;

namespace tolvan {

// The text shown for a refused number.
QString dealNumberErrorText(DealNumberError error);
// The number typed; none when the dialog was cancelled.
Task<std::optional<std::uint32_t>> askDealNumber(QWidget* context);

}  // namespace tolvan
