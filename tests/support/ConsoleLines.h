// Collects the console lines written while it lives.
#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QtGlobal>

namespace tavik::test {

class ConsoleLines {
public:
    ConsoleLines()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler(&collect);
    }
    ~ConsoleLines()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;

    bool contains(const QString& line) const { return lines.contains(line); }

    QStringList lines;

private:
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (s_lines != nullptr && QByteArrayView(context.category) == "tavik.console")
            s_lines->append(message);
    }
    static inline QStringList* s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace tavik::test
