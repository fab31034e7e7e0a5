// Work that would hold up the window, such as decoding a picture or encoding a large file, runs on a worker thread;
// the task that awaits it resumes on the main thread with the result. The work gets copies of what it needs and
// touches nothing that the main thread owns.
#pragma once

#include "base/Task.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <qcorofuture.h>

#include <functional>
#include <memory>

namespace tavik {

// Called first by work too heavy for the window's thread: a debug build stops where the window's thread does it.
inline void expectWorkerThread()
{
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread(),
        "expectWorkerThread", "heavy work on the window's thread");
}

template <typename T> Task<T> offThread(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

} // namespace tavik
