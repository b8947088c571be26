#pragma once

namespace kolva {

class App;

// The start of the program after the application object exists: the login form and its
// creation steps, every window in order, the main window disabled behind the login form.
// Answers false when the program must end at once.
bool startProgram(App& app);

// The whole program: start, then the message loop.
int runKolva(int argc, char** argv);

} // namespace kolva
