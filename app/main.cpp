#include "shell/MentoraApp.h"
#include "shell/ProgramSetup.h"

CMentoraApp theApp;

int main(int argc, char** argv)
{
    return ProgramMain(argc, argv);
}
