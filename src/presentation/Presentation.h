#pragma once

// What every run sets up once its application object exists and before its first window: the free faces
// standing in for the Windows ones, and Qt's own texts in Brazilian Portuguese. Safe to call again.
namespace Presentation {

void setUp();

}
