// The process-wide mark that the primary API host is down. While it stands, requests go to the second host first;
// it lasts 600 seconds from its last renewal and lives only in memory, so a new process starts with the primary up.
#pragma once

#include "base/Clock.h"

#include <QDateTime>

#include <optional>

namespace tavik {

class APIFallbackState {
public:
    static constexpr auto downPeriod = std::chrono::seconds(600);

    explicit APIFallbackState(const Clock& clock)
        : m_clock(clock)
    {
    }

    // Clears a mark that has run out; at the exact moment of its end the primary is up again.
    bool isPrimaryDown();
    void markPrimaryDown();
    void clearPrimaryDown() { m_primaryDownUntil.reset(); }
    std::optional<QDateTime> primaryDownUntil() const { return m_primaryDownUntil; }

private:
    const Clock& m_clock;
    std::optional<QDateTime> m_primaryDownUntil;
};

} // namespace tavik
