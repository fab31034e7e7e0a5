// What every fuzz target needs: an application object for the event loop, made once, and a reader that takes the
// input's leading bytes as choices and the rest as the payload.
#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace tavik::fuzz {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    Q_UNUSED(application);
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size))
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

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

} // namespace tavik::fuzz
