// How the connection screen picks a server from the service's fresh list by itself: the servers usable under the
// stored protocol preference and the subscription's endpoint lists, and among them a default when none is selected.
#pragma once

#include "models/Server.h"

#include <QList>

#include <optional>

namespace tavik {

class AppGroup;

namespace ServerChoice {

// The servers of the list that the subscription can reach over the preferred protocols, in list order.
QList<Server> usableServers(const QList<Server>& servers, AppGroup& group);

// On a cellular network the first available mobile-bypass server; elsewhere the first available ordinary server
// in Germany, else the first premium one, else the first. None when no server of that kind is available.
std::optional<Server> automaticChoice(const QList<Server>& usable, bool onCellular);

} // namespace ServerChoice
} // namespace tavik
