// The selected server's next protocol and the second link a tunnel started on Hysteria2 may fall back to.
#include "VariantsFixture.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

using ProtocolVariantsTest = VariantsTest;

// Checks how the protocol that comes after the selected server's own is chosen, and which cached
// link goes with it. The tests load a catalogue, select a record in the session state and then ask
// the variants object, which works out its answer anew from the selection, the preference, the
// offered gRPC endpoints and the cached subscription links. Changing one of these between two
// calls must therefore change the second answer, with no refresh in between.
TEST_F(ProtocolVariantsTest, TheNextProtocolFollowsThePreferenceAsTheGroupHoldsItNow)
{
    loadCatalogue();
    offerGrpc();
    state.setConnectedServer(visibleUnder(ProtocolPreference::automatic));
    EXPECT_EQ(transportsOf(variants.effectiveConnectionServer()), (QStringList {u"de-1"_s, u"-"_s}))
        << "after Hysteria2 comes the node's XHTTP record";

    // Another process changes the preference: under gRPC first, nothing follows Hysteria2.
    prefer(ProtocolPreference::grpc);
    EXPECT_EQ(transportsOf(variants.effectiveConnectionServer()), QStringList {u"none"_s});

    prefer(ProtocolPreference::automatic);
    state.setConnectedServer(baseRecord());
    EXPECT_EQ(transportsOf(variants.effectiveConnectionServer()), (QStringList {u"de-1"_s, u"grpc"_s}))
        << "the gRPC variant once the subscription offers its endpoint";
    // The selection and the preference stay as they were, so the lost endpoint list alone must
    // take the gRPC variant away.
    group.store.remove(AccessConfiguration::kGrpcEndpoints);
    EXPECT_EQ(transportsOf(variants.effectiveConnectionServer()), QStringList {u"none"_s});
}

TEST_F(ProtocolVariantsTest, NoVariantForAMobileBypassServerOrNoSelection)
{
    loadCatalogue();
    EXPECT_FALSE(variants.effectiveConnectionServer());
    Server bypass = visibleUnder(ProtocolPreference::automatic);
    // This is the record that has an XHTTP variant in the test above. Only the flag differs, so
    // the flag is what rules the variant out.
    bypass.mobileBypass = true;
    state.setConnectedServer(bypass);
    EXPECT_FALSE(variants.effectiveConnectionServer());
}

TEST_F(ProtocolVariantsTest, TheFallbackLinkIsTheNextVariantsOwnNonHysteriaLink)
{
    loadCatalogue();
    state.setConnectedServer(visibleUnder(ProtocolPreference::automatic));
    struct Case {
        const char* what;
        QString startedWith;
        QStringList cached;
        std::optional<std::pair<QString, QString>> expected;
    };
    const std::pair<QString, QString> toXhttp {xhttpLink, host};
    // The first case also shows that the scheme is matched without regard to case. In the last one
    // a link is cached, but the next variant is XHTTP, and a gRPC link must not be handed out in
    // its place.
    for (const auto& [what, startedWith, cached, expected] : {
             Case {
                 "an upper-case Hysteria2 link", u"HY2://secret@203.0.113.1:443"_s, {hysteriaLink, xhttpLink}, toXhttp},
             Case {"a VLESS link needs none", xhttpLink, {hysteriaLink, xhttpLink}, std::nullopt},
             Case {"no cached links", hysteriaLink, {}, std::nullopt},
             Case {"the variant has only a gRPC link", hysteriaLink, {hysteriaLink, grpcLink}, std::nullopt},
         }) {
        state.bookkeeping().cachedSubscriptionLinks = cached;
        EXPECT_EQ(variants.fallbackLink(startedWith), expected) << what;
    }
}

TEST_F(ProtocolVariantsTest, TheVariantForAProtocolIsTheServerItselfOrItsNextOne)
{
    loadCatalogue();
    offerGrpc();
    state.setConnectedServer(visibleUnder(ProtocolPreference::automatic));
    EXPECT_EQ(transportsOf(variants.variantFor(ServerProtocol::hysteria2)), (QStringList {u"de-1"_s, u"hysteria"_s}));
    EXPECT_EQ(transportsOf(variants.variantFor(ServerProtocol::xhttp)), (QStringList {u"de-1"_s, u"-"_s}));
    EXPECT_EQ(transportsOf(variants.variantFor(ServerProtocol::grpc)), QStringList {u"none"_s})
        << "gRPC is two steps away, not the next variant";
}

} // namespace
