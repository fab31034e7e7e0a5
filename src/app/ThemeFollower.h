// Draws the window as the desktop asks — light or dark, more contrast, less motion — except that the sign-in
// screen is always dark.
#pragma once

#include "app/RootModel.h"
#include "design/Theme.h"
#include "platform/Appearance.h"

#include <QObject>

namespace tavik {

class ThemeFollower : public QObject {
    Q_OBJECT
public:
    ThemeFollower(const Appearance& appearance, const RootModel& root, design::Theme& theme, QObject* parent = nullptr);

private:
    void apply();

    const Appearance& m_appearance;
    const RootModel& m_root;
    design::Theme& m_theme;
};

} // namespace tavik
