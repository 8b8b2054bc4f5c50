#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/EmptyMainWindow.h"

int main(int argc, char** argv)
{
    RegisterEmbeddedResources();
    return RunEmptyMainWindow(argc, argv, "Brevalincoursia");
}
