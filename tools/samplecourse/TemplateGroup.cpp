/*
 * Makes a folder of page templates and proves that it can be read. MakeTemplateGroup copies the
 * source folder, writes a text file for each entry of TemplateLayouts, parses each file back, and
 * then loads the whole group as a last check. The text comes from TemplateText, which wraps the
 * element records of LayoutRecords, dumped as text, in one course, book and page. The steps depend
 * on their order, since the load needs the copied files and the templates in place. A failure
 * stops the work with a reason and leaves what was already written.
 */
#include "tools/samplecourse/TemplateGroup.h"

#include "exchange/TemplateFileParser.h"
#include "exchange/TemplateGroupFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileFind.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "store/DataChunk.h"
#include "tools/samplecourse/SampleQuestions.h"
#include "tools/samplecourse/SampleText.h"

namespace samplecourse {

namespace {

// The outer RTF group is left open here, so text appended to this head must end with the closing
// brace, as the "\par}" endings below do.
const char kRtfHead[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                        "{\\colortbl;\\red255\\green255\\blue255;\\red29\\green53\\blue87;}\n";

CDataChunk Background(int nColour)
{
    CDataChunk r;
    r.SetName("GRADIENT");
    r.SetInt(17001, nColour);
    return r;
}

CDataChunk Picture(const char* pszMedia, int x, int y, int cx, int cy)
{
    CDataChunk r;
    r.SetName("IMAGE");
    r.SetTypeId(10000);
    r.SetInt(0, x);
    r.SetInt(1, y);
    r.SetInt(2, cx);
    r.SetInt(3, cy);
    r.SetString(25, pszMedia);
    return r;
}

// A layout needs a branch here as well as an entry in TemplateLayouts. With the entry alone, its
// template is still written, but its page has no elements.
std::vector<CDataChunk> LayoutRecords(const std::string& file)
{
    if (file == "TITLE.KXF")
        return {Background(0x573519),
                TextBox(std::string(kRtfHead) + "\\pard\\qc{\\f0\\fs56\\b\\cf2 Title of the Course}\\par}", 60, 150,
                        520, 80),
                TextBox(std::string(kRtfHead) + "\\pard\\qc{\\f0\\fs28\\cf2 A line about the course or its author}\\par}",
                        60, 250, 520, 44)};
    // The two columns share top and bottom (60 to 300): the picture spans x 30 to 350 and the text
    // 370 to 610. The heading, 580 wide from 30, ends at 610 too.
    if (file == "PICTEXT.KXF")
        return {TextLine("Heading of the page", 30, 20, 580, true), Picture("LAYOUT.PNG", 30, 60, 320, 240),
                TextBox(std::string(kRtfHead) +
                            "\\pard\\sa120{\\f0\\fs22 The text that goes with the picture. Replace the picture "
                            "through its menu (right-click it) and this text by typing over it.}\\par}",
                        370, 60, 240, 240)};
    if (file == "QUESTION.KXF")
        return SampleQuestionRecords("template-question");
    return {};
}

std::string Dump(CDataChunk& record)
{
    CMemFile mem;
    record.DumpText(mem, TRUE, TRUE, 6, 0);
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    // After the dump the file position is at the end, so it must go back before the text can be
    // read.
    mem.SeekToBegin();
    if (!text.empty())
        mem.Read(text.data(), static_cast<UINT>(text.size()));
    return text;
}

bool Fail(std::string* problem, const std::string& text)
{
    if (problem)
        *problem = text;
    return false;
}

// Copies the plain files of a folder, and of the folders in it, into target.
bool CopyTree(const std::string& from, const std::string& to, int depth, std::string* problem)
{
    // The folder is made first, so that the copies have somewhere to go and an empty source folder
    // still gets its counterpart.
    if (!platform::MakeDirectories(to))
        return Fail(problem, "cannot make " + to);
    CFileFind ff;
    BOOL more = ff.FindFile(platform::ProgramPath(from + "/*"));
    std::vector<std::pair<std::string, bool>> entries;
    while (more) {
        // FindNextFile has to run before the entry's name can be asked for, and its result tells
        // whether another one follows. The last entry is therefore handled after more has become
        // false.
        more = ff.FindNextFile();
        if (!ff.IsDots())
            entries.emplace_back(platform::NativePath(std::string(ff.GetFileName())), ff.IsDirectory() != FALSE);
    }
    ff.Close();
    // The names were collected first, so the search is already closed while files are copied and
    // subfolders entered.
    for (const auto& [name, folder] : entries) {
        if (folder) {
            // Each level lowers depth by one. MakeTemplateGroup starts with 1, so the source and
            // its direct subfolders are copied, and folders below those are skipped without an
            // error.
            if (depth > 0 && !CopyTree(from + "/" + name, to + "/" + name, depth - 1, problem))
                return false;
        } else if (platform::CopyFileAtomically(from + "/" + name, to + "/" + name, false) != 0) {
            return Fail(problem, "cannot copy " + from + "/" + name);
        }
    }
    return true;
}

} // namespace

const std::vector<TemplateLayout>& TemplateLayouts()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<TemplateLayout> layouts = {
        {"TITLE.KXF", "Title Page", "TITLE.BMP"},
        {"PICTEXT.KXF", "Picture and Text", "PICTEXT.BMP"},
        {"QUESTION.KXF", "Question Page", "QUESTION.BMP"},
    };
    return layouts;
}

std::string TemplateText(const std::string& file)
{
    for (const TemplateLayout& layout : TemplateLayouts()) {
        if (layout.file != file)
            continue;
        // This opens three nested objects, and the three "};" at the end close them. The name and
        // thumbnail are put between quotes as they are, so they must not contain a quote.
        std::string text = "// A page layout that comes with the program (made by make_template_group).\n"
                           "OBJECT:COURSE\n{\n  OBJECT:BOOK\n  {\n    OBJECT:PAGE\n    {\n";
        text += "      TEMPLATE_NAME = \"" + layout.name + "\";\n";
        text += "      TEMPLATE_THUMBNAIL = \"" + layout.thumbnail + "\";\n";
        for (CDataChunk& record : LayoutRecords(file))
            text += Dump(record);
        text += "    };\n  };\n};\n";
        return text;
    }
    return std::string();
}

bool MakeTemplateGroup(const std::string& source, const std::string& target, std::string* problem)
{
    // Copying comes first because it makes the target folder; a template written afterwards
    // replaces a copied file of the same name.
    if (!CopyTree(source, target, 1, problem))
        return false;
    for (const TemplateLayout& layout : TemplateLayouts()) {
        const std::string path = target + "/" + layout.file;
        int error = 0;
        if (!platform::WriteFileAtomically(path, TemplateText(layout.file), 0644, &error))
            return Fail(problem, "cannot write " + path);
        // Each template must read back whole with the program's reader.
        CTemplateFileParser parser;
        int line = 0;
        const TextParseError result = parser.ParseFile(platform::ProgramPath(path), &line, CString(), nullptr);
        if (result != TPE_OK) {
            CString text;
            CTextCourseParser::GetParseErrorText(result, text);
            return Fail(problem, path + ", line " + std::to_string(line) + ": " + text.GetString());
        }
    }
    // Read as the template manager reads it, which writes the group's cache;
    // any message it would show is a fault of the group.
    std::string messages;
    // The hook collects the text of each message and answers it with OK, so the load does not wait
    // for a user.
    const platform::ModalHook previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        messages += step.text.GetString();
        return IDOK;
    });
    // "out/Main" splits into root "out/" and folder "Main"; a bare "Main" gets the root ".". A
    // target ending in a slash would leave the folder name empty.
    const size_t slash = target.find_last_of('/');
    const CString root = platform::ProgramPath(slash == std::string::npos ? "." : target.substr(0, slash + 1));
    const CString folder = platform::ProgramPath(slash == std::string::npos ? target : target.substr(slash + 1));
    CTemplateGroupFile group;
    const BOOL loaded = group.Load(root, folder, FALSE);
    // The hook refers to the local messages string, so the earlier one is put back before any
    // return can end that string's life.
    platform::SetModalHook(previous);
    // A load that succeeds but showed a message still counts as a failure.
    if (!loaded || !messages.empty())
        return Fail(problem, "the group " + target + " does not read: " + messages);
    // Only the number is compared, so a further template listed from the source folder fails here
    // just as a missing one does.
    if (static_cast<size_t>(group.GetTemplateNames().GetCount()) != TemplateLayouts().size())
        return Fail(problem, "the group " + target + " does not list every layout");
    return true;
}

} // namespace samplecourse
