// The program's set-up between its resources and its application object:
// the embedded resources, the page's element kinds, the services the lower
// layers reach the window layer through, and the image, button and action
// hooks. The program, its start-up probe and the benchmarks all start
// through here, so they run the same program; everything goes back when
// the object goes.
#pragma once

#include <memory>

class CProgramSetup {
public:
    CProgramSetup();
    ~CProgramSetup();
    CProgramSetup(const CProgramSetup&) = delete;
    CProgramSetup& operator=(const CProgramSetup&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> m_pHeld;
};

// The program's main function for the application object already made:
// the usage on request, else the set-up and the application's run. Returns
// the exit code.
int ProgramMain(int argc, char** argv);
