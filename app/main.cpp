#include "platform/resources/EmbeddedFiles.h"
#include "shell/MentoraApp.h"

CMentoraApp theApp;

int main(int argc, char** argv)
{
    RegisterEmbeddedResources();
    return AfxWinMain(argc, argv);
}
