// Writes the page templates that come with the program:
//   make_template_group SOURCE TARGET
// SOURCE is resources/templates/Main (the group's description, thumbnails
// and media); TARGET the group folder to make.
#include "tools/samplecourse/TemplateGroup.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_template_group SOURCE TARGET\n");
        return 2;
    }
    std::string problem;
    if (!samplecourse::MakeTemplateGroup(argv[1], argv[2], &problem)) {
        std::fprintf(stderr, "make_template_group: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
