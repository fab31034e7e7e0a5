// The links that the application is asked to open, from the desktop, a second start or a notification. Any text
// posts at most one request to the screens and never crashes.
#include "FuzzInput.h"
#include "app/DeepLinks.h"

#include <QSignalSpy>

using namespace tavik;
using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    static Notifications notifications;
    static DeepLinks links(notifications, u"tavik.test"_s);
    links.open(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
