// What every fuzz target needs: an application object for the event loop, made once, and a reader that takes the
// input's leading bytes as choices and the rest as the payload, or as a sequence of payloads.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tavik::fuzz {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    Q_UNUSED(application);
}

// Deletes what was handed to deleteLater during the input. processEvents alone never does, so without this an
// object a target frees that way would stay until the end of the run, and look like a leak to the fuzzer.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Ends the run as a finding, saying which promise broke.
[[noreturn]] inline void fail(const char* broken)
{
    std::fprintf(stderr, "fuzz finding: %s\n", broken);
    std::abort();
}

class Input {
public:
    // Separates the payloads of a sequence: replies that come one after the other, for targets that keep their
    // state across them.
    static constexpr const char* separator = "\n#\n";

    Input(const std::uint8_t* data, std::size_t size)
        : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size))
    {
    }
    // One payload of a sequence, read in turn as choices and the rest.
    explicit Input(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }

    // The next byte as a choice among count, or 0 once the input is used up.
    int choice(int count)
    {
        if (m_position >= m_bytes.size() || count <= 0)
            return 0;
        return int(static_cast<unsigned char>(m_bytes[m_position++])) % count;
    }
    QByteArray rest() const { return m_bytes.mid(m_position); }
    // The rest as a sequence of at most limit payloads; the last one takes whatever is left.
    QList<QByteArray> sequence(qsizetype limit) const
    {
        QList<QByteArray> payloads;
        qsizetype from = m_position;
        const qsizetype length = qsizetype(qstrlen(separator));
        while (payloads.size() + 1 < limit) {
            const qsizetype at = m_bytes.indexOf(separator, from);
            if (at < 0)
                break;
            payloads.append(m_bytes.mid(from, at - from));
            from = at + length;
        }
        payloads.append(m_bytes.mid(from));
        return payloads;
    }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

} // namespace tavik::fuzz
