// The chat's pictures for QML, "image://support/ID": only what the attachments hold in memory, so that drawing a
// row never reads a file or waits for the network.
#pragma once

#include "screens/support/SupportAttachments.h"

#include <QQuickImageProvider>

class QQmlEngine;

namespace tavik {

class SupportImageProvider : public QQuickImageProvider {
public:
    explicit SupportImageProvider(const SupportAttachments& attachments);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    const SupportAttachments& m_attachments;
};

// Gives the engine the chat's pictures; the attachments must outlive it.
void installSupportImages(QQmlEngine& engine, const SupportAttachments& attachments);

} // namespace tavik
