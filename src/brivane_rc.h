#pragma once

// Registers the compiled-in icon and pictures. Safe to call more than once: the
// bundle is registered only the first time, and never unregistered.
void registerResources();
