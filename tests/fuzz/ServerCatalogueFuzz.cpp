// The catalogue as the server list shows it, over a sequence of the service's replies: servers, countries and the
// servers' translations, refreshed again and again, searched, opened and picked in between. Whatever the replies
// hold, the catalogue, the display names, the grouping and the list's rows never crash, and the rows turn into each
// new list by the changes they report.
#include "FuzzInput.h"
#include "FuzzSession.h"
#include "ModelMirror.h"
#include "base/Localization.h"
#include "screens/connection/ServerListModel.h"

#include <QSignalSpy>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

const QList<int> shownRoles {ServerListRows::KindRole, ServerListRows::TitleRole, ServerListRows::SubtitleRole,
    ServerListRows::FlagServerIdRole, ServerListRows::PingTextRole, ServerListRows::IsSelectedRole};

struct List : fuzz::SignedInSession {
    Localization english {Language::english};
    ServerListModel model {{manager, access, catalogue, pings, displayNames, api, notifications, clock}};
};

void browse(fuzz::Input input)
{
    List list;
    fuzz::ModelMirror rows(*list.model.rows(), shownRoles);
    fuzz::ModelMirror groupRows(*list.model.groupRows(), shownRoles);
    list.model.appear();
    for (const QByteArray& reply : input.sequence(10)) {
        fuzz::Input step(reply);
        const int action = step.choice(6);
        const int row = step.choice(64);
        const QByteArray body = step.rest();
        // The servers, the countries and the translations all get this reply; each reads its own part of it.
        list.answerEverythingWith(body);
        switch (action) {
        case 0:
            list.await(list.catalogue.refresh());
            break;
        case 1:
            list.await(list.displayNames.loadServerTranslationsIfNeeded());
            break;
        case 2:
            list.model.refresh();
            break;
        case 3:
            list.model.setSearchText(QString::fromUtf8(body.left(32)));
            break;
        case 4:
            if (list.model.isGroupOpen())
                list.model.activateInGroup(row % std::max(1, list.model.groupRows()->count()));
            else
                list.model.activate(row % std::max(1, list.model.rows()->count()));
            break;
        default:
            list.model.goBack();
            break;
        }
        list.pass(std::chrono::seconds(2), std::chrono::milliseconds(250));
        rows.check();
        groupRows.check();
    }
    list.model.disappear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    browse(fuzz::Input(data, size));
    fuzz::settle();
    return 0;
}
