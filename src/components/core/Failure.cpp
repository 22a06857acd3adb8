/*
 * Makes the UTF-8 copy once, at construction, so that what() can return a pointer that lives as
 * long as the exception.
 */
#include "components/core/Failure.h"

// m_utf8 reads m_message, so m_message must stay declared first.
Failure::Failure(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}
