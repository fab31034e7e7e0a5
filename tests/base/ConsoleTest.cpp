// Console lines go to standard output, whole and at once, and to nothing else.
#include "base/Console.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// What the process writes to one of its descriptors while it lives.
class Captured {
public:
    explicit Captured(int descriptor)
        : m_descriptor(descriptor)
    {
        // Text still buffered from before belongs to the old target, so it is flushed before the
        // descriptor is redirected.
        std::fflush(nullptr);
        if (m_file.open())
            m_saved = ::dup(m_descriptor);
        if (m_saved >= 0)
            ::dup2(m_file.handle(), m_descriptor);
    }
    ~Captured() { restore(); }
    // A copy would put back and close the same saved descriptor a second time.
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    bool ready() const { return m_saved >= 0; }
    // Ends the capture, so what is written afterwards is not in it. The writes moved the file
    // offset that the duplicated descriptor shares, hence the seek to the start.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        // Flushed while the descriptor still leads to the file; later, buffered lines would miss
        // the capture.
        std::fflush(nullptr);
        ::dup2(m_saved, m_descriptor);
        ::close(m_saved);
        // Marks the descriptor as put back, so the destructor does nothing after text().
        m_saved = -1;
    }
    int m_descriptor;
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

TEST(Console, LinesGoToStandardOutputOnly)
{
    Captured output(STDOUT_FILENO);
    Captured errors(STDERR_FILENO);
    ASSERT_TRUE(output.ready() && errors.ready());
    consoleLine(u"⚠️ Первая строка"_s);
    consoleLine(u"❌ second"_s);
    EXPECT_EQ(output.text(), QByteArray("⚠️ Первая строка\n❌ second\n"));
    EXPECT_EQ(errors.text(), QByteArray());
}

TEST(Console, ASinkTakesTheLinesUntilItIsRemoved)
{
    QStringList taken;
    // Captured while the sink is set too, so a line that went to both would show up in the last
    // check.
    Captured output(STDOUT_FILENO);
    ASSERT_TRUE(output.ready());
    const ConsoleSink before = setConsoleSink([&taken](const QString& line) { taken.append(line); });
    consoleLine(u"✅ kept"_s);
    // The sink refers to the local list, so the earlier one is put back before the test ends.
    setConsoleSink(before);
    consoleLine(u"✅ printed"_s);
    EXPECT_EQ(taken, QStringList {u"✅ kept"_s});
    EXPECT_EQ(output.text(), QByteArray("✅ printed\n"));
}
