#include "platform/afx/BusyWork.h"

#include "platform/afx/detail/BusyWindows.h"
#include "platform/afx/detail/UiThread.h"

#include <QEventLoop>

#include <exception>
#include <thread>

void AfxRunWhileBusy(const std::function<void()>& work)
{
    if (!afx::detail::IsUiThread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    {
        const afx::detail::BusyWindows busy;
        QEventLoop loop;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // Queued, so that it reaches the loop even if the work ends before
            // the loop has started.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}
