#pragma once

#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

// Event handlers run their work through here: a failure that the handler does not catch itself ends the
// handler and reaches the general error report (an error box with the failure's text), never Qt's event loop.
namespace Guard {

void run(const std::function<void()>& work) noexcept;

// Wraps a handler for connect(): the slot runs guarded. A handler that takes no arguments ignores the
// signal's.
template <typename Fn> auto slot(Fn fn)
{
    return [fn = std::move(fn)](auto&&... args) {
        run([&] {
            if constexpr (std::is_invocable_v<const Fn&, decltype(args)...>)
                fn(std::forward<decltype(args)>(args)...);
            else
                fn();
        });
    };
}

// The text the general error report shows for the exception being handled.
QString describeCurrentException();

}
