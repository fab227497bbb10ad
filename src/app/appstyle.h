#pragma once

// Sets the application's style: the platform's own, with one start-up cost taken off.
// Every menu bar holds an extension button, shown only when its menus do not fit, and
// the style hands it an icon read from a PNG as the menu bar is made. Reading a PNG
// through a QIcon makes QImageReader ask every image format plugin whether it reads
// PNG, and so load them all (the JPEG plugin and libjpeg among them) during start-up.
// Here the button's icon is only read when something first draws or measures it.
// Nothing to gain where Qt is linked statically: its readers are part of the program;
// nothing done on Windows.
void installAppStyle();
