#pragma once

// Puts Qt's own texts into French: the fields' edit menu ("Annuler", "Coller"…), the
// buttons of message boxes. Qt's French catalogue is compiled into the program, so that
// Linux and Windows say the same, whatever the system's language, and a static Qt,
// which carries no catalogue, too. The program's own texts are not in that catalogue
// and come out as written.
//
// Call it once the application object exists and before any window is made: a widget
// translates its texts as it is made. Further calls change nothing. Returns false when
// the catalogue cannot be read (Qt's texts then stay in English).
bool installQtTranslation();
