// The application's activity as Qt tells its state: it is active in Qt's active state, and it resigns when it
// leaves that state for any other (inactive, hidden, suspended).
#pragma once

#include "platform/ApplicationActivity.h"

#include <QGuiApplication>

namespace tavik {

// What a new state of the application means for an application that was active or not.
enum class ActivityChange { none, becomesActive, resignsActive };
ActivityChange activityChange(bool wasActive, Qt::ApplicationState state);

class QtApplicationActivity : public ApplicationActivity {
    Q_OBJECT

public:
    explicit QtApplicationActivity(QGuiApplication& application);

    bool isActive() const override { return m_active; }

private:
    void stateChanged(Qt::ApplicationState state);

    bool m_active;
};

} // namespace tavik
