// How the desktop wants the application drawn: light or dark, with increased contrast or not, with less motion or
// not. It says when any of that changes, so that the window follows without a restart.
#pragma once

#include <QObject>

namespace tavik {

class Appearance : public QObject {
    Q_OBJECT

public:
    enum class ColorScheme { light, dark };

    // A desktop that says nothing gets these.
    struct Preferences {
        ColorScheme colorScheme = ColorScheme::light;
        bool increasedContrast = false;
        bool reduceMotion = false;

        friend bool operator==(const Preferences&, const Preferences&) = default;
    };

    using QObject::QObject;

    virtual Preferences preferences() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace tavik
