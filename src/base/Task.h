// Asynchronous operations: every one is a QCoro task that resumes on the main thread.
#pragma once

#include <QCoroTask>

namespace tavik {

template <typename T = void> using Task = QCoro::Task<T>;

} // namespace tavik
