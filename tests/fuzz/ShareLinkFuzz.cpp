// Share links and the core configuration made from them. The input is a link, or a core configuration from the
// service beside a link; either way the tunnel service's assembly must end in a configuration or in its own error,
// and what it assembles must still keep our inbound and our mark.
#include "FuzzInput.h"
#include "models/HysteriaLink.h"
#include "models/LinkComponents.h"
#include "tunnel/CoreConfiguration.h"

#include <QJsonArray>

#include <cstdlib>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// Every configuration the service hands the core listens only where we said, with our tag.
void checkContained(const QJsonObject& configuration, const tunnel::CoreSettings& settings)
{
    for (const auto& inbound : configuration.value(u"inbounds"_s).toArray()) {
        const QJsonObject object = inbound.toObject();
        const QString tag = object.value(u"tag"_s).toString();
        const bool ours = tag == tunnel::inboundTag || tag == tunnel::statsInboundTag;
        const int port = object.value(u"port"_s).toInt();
        if (!ours || (port != settings.inboundPort && port != settings.statsPort))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const int form = input.choice(3);
    const QString text = QString::fromUtf8(input.rest());

    const tunnel::CoreSettings settings {10808, 10809, 0x7456, form == 2 ? std::optional(u"ru"_s) : std::nullopt};
    QJsonObject provider {{u"server_ip"_s, u"192.88.99.14"_s}};
    switch (form) {
    case 0: {
        // A link on its own, read the ways the application and the service read links.
        Q_UNUSED(LinkComponents::parse(text));
        Q_UNUSED(HysteriaLink::parse(text));
        try {
            Q_UNUSED(tunnel::outboundFromLink(text));
        } catch (const Error&) {
        }
        provider.insert(u"connection_string"_s, text);
        break;
    }
    default: {
        // A configuration from the service; the first line is the link that came with it.
        const qsizetype end = text.indexOf(u'\n');
        provider.insert(u"connection_string"_s, end < 0 ? QString() : text.left(end));
        const QString core = end < 0 ? text : text.mid(end + 1);
        provider.insert(u"xray_config"_s, core);
        try {
            const QJsonObject contained = tunnel::containedServiceConfiguration(core);
            Q_UNUSED(tunnel::uncommonTransports(contained));
            int dropped = 0;
            Q_UNUSED(tunnel::withoutGeoRules(contained, &dropped));
        } catch (const Error&) {
        }
        break;
    }
    }
    try {
        checkContained(tunnel::assembleCoreConfiguration(provider, settings), settings);
    } catch (const Error&) {
    }
    return 0;
}
