#pragma once
// The toolkit under the layer speaks and keeps its own state the program's way.
#include <string>

// The toolkit's own texts (the file choosers with their replace and not-found questions, standard
// buttons, context menus of edit fields) and its dates and sizes in Japanese, whatever the
// user's locale: the program's whole interface is Japanese. Needs the application object. False
// when the toolkit's Japanese translation is not installed; the texts then stay English.
bool UseJapaneseToolkitTexts();

// The folder where the toolkit keeps what it remembers between runs (the file chooser's recent
// folders and view, QtProject.conf), instead of the user's config folder. Call before the first
// chooser opens.
void SetToolkitStateFolder(const std::string& folder);
