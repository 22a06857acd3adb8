#pragma once

// Long operations run on the user-interface thread and let the window breathe between their steps.
namespace MessagePump {

// Handles every window message that is waiting (painting above all), once, and comes back.
void processPending();

// Blocks the thread for the given time, as the fixed pauses of the login and the XML saving ask.
void pause(int milliseconds);

}
