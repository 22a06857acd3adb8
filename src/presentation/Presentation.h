#pragma once

// What every run sets up once its application object exists and before its first window: the free faces
// standing in for the Windows ones, Qt's own texts and our components' texts in Brazilian Portuguese. Safe to
// call again.
namespace Presentation {

void setUp();

}
