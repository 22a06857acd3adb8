/*
 * Turns an escaping exception into an error box: the catch-all handler calls a function that
 * rethrows the current exception to sort it by type.
 */
#include "components/widgets/Guard.h"

#include "components/core/ComponentTexts.h"
#include "components/core/Failure.h"
#include "components/widgets/MessageBox.h"

#include <exception>

QString Guard::describeCurrentException()
{
    try {
        // Needs an exception in flight; called outside a handler, this ends the program.
        throw;
    } catch (const Failure& failure) {
        return failure.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return ComponentTexts::get(QStringLiteral("Guard"), QStringLiteral("Unknown error."));
    }
}

void Guard::run(const std::function<void()>& work) noexcept
{
    try {
        work();
    } catch (...) {
        try {
            MessageBox::generalError(describeCurrentException());
        } catch (...) {
            // The report itself failed; there is nobody left to tell.
        }
    }
}
