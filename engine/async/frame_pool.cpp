/*
 * Keeps released frames in per-thread lists by size class and hands the latest one out again
 * before turning to malloc. A frame joins the list of the thread that releases it, and what a list
 * holds is freed when its thread ends.
 */
#include "async/frame_pool.h"

#include <array>
#include <cstdlib>
#include <new>

namespace tolvan::detail {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
constexpr std::size_t kMaxKept = 4096;

struct FreeNode {
  FreeNode* next;
};

struct Pool {
  std::array<FreeNode*, kClasses> heads{};
  std::array<std::size_t, kClasses> counts{};

  ~Pool() {
    for (FreeNode* head : heads) {
      while (head) {
        FreeNode* next = head->next;
        std::free(head);
        head = next;
      }
    }
  }
};

thread_local Pool pool;

// Sizes 1..64 give class 0 and 65..128 class 1. Size 0 wraps to a huge value and so bypasses the
// pool.
std::size_t sizeClass(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* allocateFrame(std::size_t size) {
  const std::size_t c = sizeClass(size);
  if (c < kClasses) {
    if (FreeNode* node = pool.heads[c]) {
      pool.heads[c] = node->next;
      --pool.counts[c];
      return node;
    }
    // Rounding up to the full class size lets the block serve any later request of its class.
    size = (c + 1) * kGranule;
  }
  void* frame = std::malloc(size);
  if (!frame) throw std::bad_alloc();
  return frame;
}

// The size must be the one given to allocateFrame, or the block lands in the wrong class.
void releaseFrame(void* frame, std::size_t size) noexcept {
  const std::size_t c = sizeClass(size);
  if (c < kClasses && pool.counts[c] < kMaxKept) {
    auto* node = static_cast<FreeNode*>(frame);
    node->next = pool.heads[c];
    pool.heads[c] = node;
    ++pool.counts[c];
    return;
  }
  std::free(frame);
}

}  // namespace tolvan::detail
