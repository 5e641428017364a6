#pragma once
// The commands the program carries out outside the panes' own code: the frame's program-level
// commands (settings, version information, read-me), the WAVE output dialog of the output window,
// and the play dialog of the input window. Installed once at start-up, before the frame exists.

class CLFrameWnd;

// Installs every handler below, and the output window's popup commands.
void InstallProgramCommands();

// The settings command: the settings dialog filled from the program state; after OK the colours,
// the display interval and "change" are taken over and written, every source slot's overview is
// rebuilt under the new interval and both panes repaint. Cancel changes nothing.
void RunSettingsCommand(CLFrameWnd& frame);
// The about box, owned by the frame.
void RunAboutCommand(CLFrameWnd& frame);
// Asks the desktop to open "readme.txt" beside the program; when the desktop has no program for
// it, shows the file in a read-only text window of the program's own. A missing file: nothing.
void RunReadmeCommand(CLFrameWnd& frame);
