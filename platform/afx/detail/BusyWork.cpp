#include "platform/afx/BusyWork.h"

#include "platform/afx/detail/UiThread.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <thread>
#include <vector>

void AfxRunWhileBusy(const std::function<void()>& work)
{
    if (!afx::detail::IsUiThread()) {
        work();
        return;
    }
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isEnabled()) {
            window->setEnabled(false);
            disabled.emplace_back(window);
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);

    QEventLoop loop;
    std::exception_ptr failure;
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

    QApplication::restoreOverrideCursor();
    for (const QPointer<QWidget>& window : disabled)
        if (window)
            window->setEnabled(true);
    if (failure)
        std::rethrow_exception(failure);
}
