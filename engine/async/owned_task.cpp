/*
 * Writes the message as one line and flushes it at once through std::endl.
 */
#include "async/owned_task.h"

#include <iostream>

namespace tolvan {

void logTaskFailure(const char* what) { std::cerr << "a task ended with an error: " << what << std::endl; }

}  // namespace tolvan
