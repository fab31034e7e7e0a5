// A server-list request from outside the window (the menu-bar item's) that waits for a main window to serve it; it
// outlives windows. The menu-bar item sets it, the sidebar shell clears it when it opens the list.
#pragma once

namespace tavik {

struct ServerListRequest {
    bool pending = false;
};

} // namespace tavik
