#pragma once
// A locale whose decimal separator is a comma, for tests that numbers do not follow the locale.
// It is compiled for the purpose with localedef into a temporary folder named by LOCPATH, so no
// system-wide locale is needed, only the locale sources (Debian's "locales" package).

// Switches the whole process (setlocale LC_ALL) to it; false, with the locale unchanged, when it
// could not be built or does not write "," as its decimal point.
bool EnterCommaLocale();
// Back to the "C" locale.
void LeaveCommaLocale();
