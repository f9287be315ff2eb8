#pragma once
// Hand-over to the user-interface thread. Widgets live on that thread only;
// a call made elsewhere is queued to it and the caller waits for the result.

#include <functional>
#include <optional>
#include <type_traits>

namespace afx::detail {

bool IsUiThread();
// Runs `work` on the user-interface thread and waits for it to be done.
void RunOnUiThread(const std::function<void()>& work);
// Queues `work` to the user-interface thread's event loop and returns at once.
void PostToUiThread(std::function<void()> work);

template <class F>
auto OnUiThread(F&& work) -> std::invoke_result_t<F>
{
    using Result = std::invoke_result_t<F>;
    if (IsUiThread())
        return work();
    if constexpr (std::is_void_v<Result>) {
        RunOnUiThread(work);
    } else {
        std::optional<Result> result;
        RunOnUiThread([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

}  // namespace afx::detail
