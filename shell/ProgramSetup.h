// The program's set-up between its resources and its application object,
// as app/main.cpp makes it: the page's element kinds, the services the lower
// layers reach the window layer through, and the image, button and action
// hooks. For programs that run the shell as the program does (the start-up
// probe, the benchmarks); everything goes back when the object goes.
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
