#pragma once

namespace kolva {

class App;

// The start of the program after the application object exists: the login form and its
// creation steps, every window in order, the main window disabled behind the login form.
// Answers false when the program must end at once.
bool startProgram(App& app);

// What the program sets on the application object before any window: its name (no display
// name, so captions stay exactly as the windows set them), that closing the last window does
// not end it, and Qt's own texts in Portuguese (Brazil). Answers false when those translations
// are missing.
bool configureApplication();

// The whole program: start, then the message loop.
int runKolva(int argc, char** argv);

} // namespace kolva
