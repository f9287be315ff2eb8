#include "platform/afx/detail/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace afx::detail {

bool IsUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()>& work)
{
    if (IsUiThread()) {
        work();
        return;
    }
    // The work is queued to the user-interface thread's event loop (nested
    // modal loops serve it too) and the caller waits for it to be done. The
    // hand-over is a plain mutex and condition variable, so that what the
    // work wrote is visible to the caller afterwards, and checkers see why.
    struct Handshake {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    auto handshake = std::make_shared<Handshake>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [handshake, &work] {
            work();
            {
                std::lock_guard lock(handshake->lock);
                handshake->done = true;
            }
            handshake->changed.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handshake->lock);
    handshake->changed.wait(lock, [&] { return handshake->done; });
}

void PostToUiThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace afx::detail
