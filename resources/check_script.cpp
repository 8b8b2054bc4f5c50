// Reads the resource script as the program will at start-up and checks that
// every file it names exists, so that a bad script fails the build instead
// of the program. Usage: brevalincoursia_rccheck <resources folder> <script>
#include "platform/resources/ResourceScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string g_root;

bool ReadFile(const std::string& name, std::string& content)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    for (const std::string& candidate : {g_root + "/" + path, g_root + "/res/" + path}) {
        std::ifstream in(candidate, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            content = s.str();
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <resources folder> <script>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    platform::ResourceScript script;
    try {
        script.Parse(argv[2], ReadFile);
    } catch (const platform::ResourceScriptError& e) {
        std::fprintf(stderr, "%s/%s\n", g_root.c_str(), e.what());
        return 1;
    }
    int errors = 0;
    for (const platform::FileResource& f : script.files) {
        std::string content;
        if (!f.hasInlineData && !ReadFile(f.file, content)) {
            std::fprintf(stderr, "%s/%s(%d): file \"%s\" of resource %s not found\n", g_root.c_str(), argv[2],
                         f.line, f.file.c_str(), f.id.ToString().c_str());
            ++errors;
        }
    }
    return errors ? 1 : 0;
}
