// Lets exactly one of several completion paths finish an operation: the first to claim it wins, every later claim
// is refused. Safe to claim from any thread.
#pragma once

#include <atomic>

namespace tavik {

class OneShotGate {
public:
    bool claim() { return !m_claimed.exchange(true, std::memory_order_acq_rel); }
    bool isClaimed() const { return m_claimed.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_claimed = false;
};

} // namespace tavik
