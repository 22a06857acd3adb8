/*
 * Builds the StandardReceivedServices from the caller's store and parent, with the settings
 * current at the call.
 */
#include "received/ReceivedServices.h"

#include "database/Settings.h"
#include "received/StandardReceivedServices.h"

std::unique_ptr<ReceivedServices> ReceivedServices::standard(ReceivedStore& store, QWidget* parent)
{
    return std::make_unique<StandardReceivedServices>(store, Settings::current(), parent);
}
