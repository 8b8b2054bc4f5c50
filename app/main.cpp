#include "app/PlaceholderApp.h"
#include "platform/resources/EmbeddedFiles.h"

CPlaceholderApp theApp;

int main(int argc, char** argv)
{
    RegisterEmbeddedResources();
    return AfxWinMain(argc, argv);
}
