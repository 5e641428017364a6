#pragma once
// How the layer sizes the toolkit's file chooser.
class QFileDialog;

// Opens the chooser large enough that the detail view's name, size, type and date columns are
// shown whole (the name column takes what is left), but never larger than most of its screen.
void FitFileChooser(QFileDialog* chooser);
