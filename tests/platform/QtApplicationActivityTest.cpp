// What each application state means for an application that was active or not.
#include "platform/linux/QtApplicationActivity.h"

#include <gtest/gtest.h>

using namespace tavik;

namespace {

TEST(QtApplicationActivity, BecomesActiveOnlyFromOutsideAndResignsOnlyOnce)
{
    struct Case {
        bool wasActive;
        Qt::ApplicationState state;
        ActivityChange change;
    };
    for (const auto& [wasActive, state, change] : {
             Case {false, Qt::ApplicationActive, ActivityChange::becomesActive},
             Case {true, Qt::ApplicationInactive, ActivityChange::resignsActive},
             Case {true, Qt::ApplicationHidden, ActivityChange::resignsActive},
             Case {true, Qt::ApplicationSuspended, ActivityChange::resignsActive},
             Case {true, Qt::ApplicationActive, ActivityChange::none},
             // From inactive to hidden the application has resigned already.
             Case {false, Qt::ApplicationHidden, ActivityChange::none},
         }) {
        EXPECT_EQ(activityChange(wasActive, state), change) << wasActive << ' ' << state;
    }
}

} // namespace
