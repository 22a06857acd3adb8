#pragma once

#include <QElapsedTimer>

#include <functional>

// Long operations run on the user-interface thread and let the window breathe between their steps.
namespace MessagePump {

// Handles every window message that is waiting (painting above all), once, and comes back.
void processPending();

// Blocks the thread until the given time has passed since the timer started (at once when it has), to the
// microsecond, as the fixed pause of the login asks; work done since the timer started counts towards it.
void pauseUntil(const QElapsedTimer& since, int milliseconds);

// Waits the given time while the window goes on handling its messages (painting, the animation, clicks), as a
// long job's pace between its steps asks. Comes back at once for zero or less.
void wait(int milliseconds);

// Asks the application to end: it ends when control returns to its message loop, without further questions.
// Tests install a handler to see the request instead.
void terminateApplication();
void setTerminateHandler(std::function<void()> handler);

}
