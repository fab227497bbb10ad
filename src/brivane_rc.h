#pragma once

// Registers the compiled-in icon and pictures with Qt's resource system. Nothing else
// does: the program calls it once, first thing in main, and a test that needs the
// pictures calls it itself. A second call registers nothing more. The bundle is never
// unregistered.
void registerResources();
