/*
 * Serves the QML engine pictures by attachment id, read from the attachments' memory cache and
 * scaled down or up to the size asked for.
 */
#include "screens/support/SupportImages.h"

#include <QQmlEngine>

namespace tavik {

using namespace Qt::StringLiterals;

SupportImageProvider::SupportImageProvider(const SupportAttachments& attachments)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_attachments(attachments)
{
}

QImage SupportImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    bool ok = false;
    // Only the part before a question mark counts, so "12?3" looks up 12; an id that is not a
    // number gives a null image.
    const qint64 attachmentId = id.section(u'?', 0, 0).toLongLong(&ok);
    QImage image = ok ? m_attachments.cachedImage(attachmentId).value_or(QImage()) : QImage();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Taken after the scaling, so it is the size of the image returned.
    if (size)
        *size = image.size();
    return image;
}

void installSupportImages(QQmlEngine& engine, const SupportAttachments& attachments)
{
    // The engine takes ownership of the provider, which keeps only a reference to the attachments.
    engine.addImageProvider(u"support"_s, new SupportImageProvider(attachments));
}

} // namespace tavik
