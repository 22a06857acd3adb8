#pragma once

#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

// Event handlers run their work through here: a failure that the handler does not catch itself ends the
// handler and reaches the general error report (an error box with the failure's text), never Qt's event loop.
namespace Guard {

void run(const std::function<void()>& work) noexcept;

// Calls the handler with the signal's arguments, or with none when it takes none. Both calls depend on the
// template's own parameters, so the one not taken is never compiled (a compiler may check a call that
// depends on nothing before it knows which branch is taken).
template <typename Fn, typename... Args> void callHandler(const Fn& fn, Args&&... args)
{
    if constexpr (std::is_invocable_v<const Fn&, Args...>)
        fn(std::forward<Args>(args)...);
    else
        fn();
}

// Wraps a handler for connect(): the slot runs guarded. A handler that takes no arguments ignores the
// signal's.
template <typename Fn> auto slot(Fn fn)
{
    return [fn = std::move(fn)](
               auto&&... args) { run([&] { callHandler(fn, std::forward<decltype(args)>(args)...); }); };
}

// The text the general error report shows for the exception being handled.
QString describeCurrentException();

}
