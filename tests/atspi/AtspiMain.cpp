// The window as assistive technology reads it runs on a display, as it does on a desktop: Qt speaks AT-SPI only
// from its X11 platform, not from the offscreen one that the other window tests use. Where the test's body runs
// (inside the sandbox, from the applications folder), a virtual display of its own (Xvfb) is started first and ended
// by its pid at the end; the D-Bus session is the sandbox's, which starts the accessibility bus and its registry on
// the first question, and is told that a screen reader runs. Everywhere else the program only runs itself again
// there, with no display.
#include "e2e/InSandbox.h"

#include <QApplication>
#include <QDir>

#include <csignal>
#include <gtest/gtest.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool runsFromApplicationsFolder(const char* program)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Applications/TavikVPN");
    return QFileInfo(QString::fromLocal8Bit(program)).absolutePath() == folder;
}

// Starts Xvfb on the first free display and waits until it takes connections; its pid, or 0.
pid_t startDisplay()
{
    int ready[2];
    if (pipe(ready) != 0)
        return 0;
    const std::string fd = std::to_string(ready[1]);
    const char* arguments[]
        = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x900x24", "-nolisten", "tcp", nullptr};
    pid_t pid = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): posix_spawn's arguments are not written to.
    if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0) {
        close(ready[0]);
        close(ready[1]);
        return 0;
    }
    close(ready[1]);
    // Xvfb writes its display's number once it listens.
    std::string number;
    char letter = 0;
    while (read(ready[0], &letter, 1) == 1 && letter != '\n')
        number += letter;
    close(ready[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    setenv("DISPLAY", (':' + number).c_str(), 1);
    return pid;
}

// Runs a program to its end; whether it succeeded.
bool run(std::initializer_list<const char*> command)
{
    std::vector<const char*> arguments(command);
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): posix_spawn's arguments are not written to.
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, const_cast<char* const*>(arguments.data()), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    pid_t display = 0;
    if (tavik::e2e::inSandbox() && runsFromApplicationsFolder(argv[0])) {
        display = startDisplay();
        if (display == 0) {
            fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        // A screen reader says that it runs, as Orca does when it starts: the session's accessibility bus (started
        // by this first question) then tells each application that starts to speak AT-SPI.
        if (!run({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
                "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled", "<true>"})) {
            fprintf(stderr, "the session has no accessibility bus\n");
            kill(display, SIGTERM);
            waitpid(display, nullptr, 0);
            return 1;
        }
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int status = 0;
    {
        QApplication application(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    if (display != 0) {
        kill(display, SIGTERM);
        waitpid(display, nullptr, 0);
    }
    return status;
}
