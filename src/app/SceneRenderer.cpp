#include "app/SceneRenderer.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>

#include <fcntl.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Whether a graphics processor can draw for this user: a render node of the kernel's graphics drivers that opens.
bool graphicsProcessorAvailable()
{
    if (qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE") != 0)
        return false;
    const QDir nodes(u"/dev/dri"_s);
    for (const QString& node : nodes.entryList({u"renderD*"_s}, QDir::System)) {
        const int descriptor = ::open(QFile::encodeName(nodes.filePath(node)).constData(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            return true;
        }
    }
    return false;
}

} // namespace

// Without a graphics processor, OpenGL draws through a software rasteriser that paints the whole window for every
// frame, even for a clock that ticks once a second. Qt Quick's own software renderer paints only what changed, and
// spares the rasteriser's start and memory.
void chooseSceneRenderer()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    if (!graphicsProcessorAvailable())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace tavik
