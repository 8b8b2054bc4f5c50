// The page templates that come with the program: the group "Main" with a
// title page, a picture beside its text and a question page. The element
// records are made by the same code as the sample course's and written in
// the text interchange form; the group's description, the thumbnails and
// the media come from resources/templates/Main.
#pragma once

#include <string>
#include <vector>

namespace samplecourse {

struct TemplateLayout {
    std::string file;      // the template file in the group folder
    std::string name;      // the template's name
    std::string thumbnail; // its picture, beside it in the group folder
};

// The layouts of the group, in the order the manager lists them first.
const std::vector<TemplateLayout>& TemplateLayouts();

// The template text of a layout (empty for an unknown file name).
std::string TemplateText(const std::string& file);

// Writes the group folder target from the folder source: the files of
// source and of the folders in it, and the template files; then reads the
// group as the template manager does, which writes its "CACHE.DAT". False
// with a reason when a file could not be written or a template read.
bool MakeTemplateGroup(const std::string& source, const std::string& target, std::string* problem = nullptr);

} // namespace samplecourse
