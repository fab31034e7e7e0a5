// A menu's action found as a person finds it: by its text.
#pragma once

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace tavik::test {

// The action with the text; nothing when the menu has none.
inline QAction* menuAction(const QMenu& menu, const QString& text)
{
    const QList<QAction*> actions = menu.actions();
    const auto found = std::ranges::find_if(actions, [&](const QAction* each) { return each->text() == text; });
    return found == actions.end() ? nullptr : *found;
}

} // namespace tavik::test
