#pragma once
// How the layer sizes the toolkit's file chooser.
class QFileDialog;

// Opens the chooser large enough that the detail view's name, size, type and date columns are
// shown whole (the name column takes what is left), but never larger than most of its screen,
// with the dates written as the program's locale writes them. Call right after the chooser is
// made (and set not to use the desktop's own), before its folder and filters are set.
void FitFileChooser(QFileDialog* chooser);
