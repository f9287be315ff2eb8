#include "platform/afx/detail/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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
    // The worker blocks until the user-interface thread has run the work in its
    // event loop; nested modal loops there serve it as well.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&work] { work(); }, Qt::BlockingQueuedConnection);
}

}  // namespace afx::detail
