// The reader of the resource script (resources/brevalincoursia.rc): a small
// preprocessor (#include, #define, #if/#ifdef/#else/#endif, comments) and
// the standard statements (DIALOG/DIALOGEX, MENU/MENUEX, STRINGTABLE,
// ACCELERATORS, TOOLBAR, VERSIONINFO and file-based resources). The script
// is read once at start-up into the tables below; the resource API
// (Resources.h) answers from them. The program's own script keeps its
// dialogs (most of its text) as lines until one is first asked for.
#pragma once

#include "platform/core/String.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A resource id or type: a 16-bit number or an upper-case name.
struct ResourceId {
    UINT number = 0;
    std::string name; // upper-cased; empty for a numeric id

    ResourceId() = default;
    ResourceId(UINT n) : number(n) {}
    explicit ResourceId(std::string n);
    // From the platform's LPCTSTR form: MAKEINTRESOURCE values or names.
    static ResourceId FromPointer(const char* p);

    bool IsName() const { return !name.empty(); }
    std::string ToString() const;
    friend bool operator==(const ResourceId& a, const ResourceId& b) { return a.number == b.number && a.name == b.name; }
    friend bool operator<(const ResourceId& a, const ResourceId& b)
    {
        return a.name != b.name ? a.name < b.name : a.number < b.number;
    }
};

// Resource type numbers of the platform.
constexpr UINT kRtCursor = 1;
constexpr UINT kRtBitmap = 2;
constexpr UINT kRtIcon = 3;
constexpr UINT kRtMenu = 4;
constexpr UINT kRtDialog = 5;
constexpr UINT kRtString = 6;
constexpr UINT kRtFontDir = 7;
constexpr UINT kRtFont = 8;
constexpr UINT kRtAccelerator = 9;
constexpr UINT kRtRcData = 10;
constexpr UINT kRtMessageTable = 11;
constexpr UINT kRtGroupCursor = 12;
constexpr UINT kRtGroupIcon = 14;
constexpr UINT kRtVersion = 16;
constexpr UINT kRtDlgInit = 240;
constexpr UINT kRtToolbar = 241;

// One control of a dialog template. Rectangles are in dialog units.
struct DialogItemTemplate {
    CString className; // upper-case for the predefined classes: "BUTTON", "EDIT", ...
    CString text;      // the caption, or the resource name for an icon/bitmap static
    bool textIsId = false;
    UINT textId = 0;   // numeric caption (an icon or bitmap resource id)
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    int line = 0; // line in the script, for messages
};

struct DialogTemplate {
    ResourceId id;
    bool extended = false; // DIALOGEX
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    CString caption;
    bool hasMenu = false;
    ResourceId menu;
    CString className;
    CString fontName;
    int pointSize = 0;
    int weight = 0;
    bool italic = false;
    int charset = 1;
    std::vector<DialogItemTemplate> items;
};

// Menu item flags, with the platform's values.
constexpr UINT kMfGrayed = 0x0001;
constexpr UINT kMfDisabled = 0x0002;
constexpr UINT kMfChecked = 0x0008;
constexpr UINT kMfPopup = 0x0010;
constexpr UINT kMfMenuBarBreak = 0x0020;
constexpr UINT kMfMenuBreak = 0x0040;
constexpr UINT kMfOwnerDraw = 0x0100;
constexpr UINT kMfSeparator = 0x0800;
constexpr UINT kMfHelp = 0x4000;

struct MenuItemTemplate {
    CString text;
    UINT id = 0;
    UINT flags = 0; // kMf... bits; kMfPopup for a popup, kMfSeparator for a separator
    DWORD type = 0; // MENUEX type word
    DWORD state = 0; // MENUEX state word
    DWORD helpId = 0;
    std::vector<MenuItemTemplate> items; // the popup's items
    bool IsPopup() const { return (flags & kMfPopup) != 0; }
    bool IsSeparator() const { return (flags & kMfSeparator) != 0; }
};

struct MenuTemplate {
    ResourceId id;
    bool extended = false;
    std::vector<MenuItemTemplate> items;
};

// Accelerator flags, with the platform's values.
constexpr BYTE kFVirtKey = 0x01;
constexpr BYTE kFNoInvert = 0x02;
constexpr BYTE kFShift = 0x04;
constexpr BYTE kFControl = 0x08;
constexpr BYTE kFAlt = 0x10;

struct AcceleratorEntry {
    BYTE fVirt = 0; // kF... bits; without kFVirtKey the key is a character code
    WORD key = 0;
    WORD cmd = 0;
};

struct AcceleratorTable {
    ResourceId id;
    std::vector<AcceleratorEntry> entries;
};

struct ToolbarTemplate {
    ResourceId id;
    int buttonWidth = 0;
    int buttonHeight = 0;
    std::vector<UINT> buttons; // command ids in order; 0 is a separator
};

struct FixedFileInfo {
    DWORD signature = 0xFEEF04BD;
    DWORD strucVersion = 0x00010000;
    DWORD fileVersionMS = 0, fileVersionLS = 0;
    DWORD productVersionMS = 0, productVersionLS = 0;
    DWORD fileFlagsMask = 0, fileFlags = 0;
    DWORD fileOS = 0, fileType = 0, fileSubtype = 0;
    DWORD fileDateMS = 0, fileDateLS = 0;
};

struct VersionTemplate {
    ResourceId id;
    FixedFileInfo fixed;
    // "StringFileInfo" blocks: language-and-code-page name ("040904b0") ->
    // values in script order.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, CString>>>> stringTables;
    std::vector<std::pair<WORD, WORD>> translations; // "VarFileInfo" "Translation"
};

// A resource given by file name (BITMAP, ICON, CURSOR, WAVE, custom types)
// or by inline data.
struct FileResource {
    ResourceId type;
    ResourceId id;
    std::string file;         // as written in the script
    bool hasInlineData = false;
    std::vector<unsigned char> inlineData;
    int line = 0;
};

class ResourceScriptError : public std::runtime_error {
public:
    ResourceScriptError(const std::string& file, int line, const std::string& message);
    std::string file;
    int line;
};

struct DeferredDialogs;

class ResourceScript {
public:
    ResourceScript();
    ~ResourceScript();
    ResourceScript(ResourceScript&&) noexcept;
    ResourceScript& operator=(ResourceScript&&) noexcept;

    // Set before parsing: a dialog whose statement stands on lines of its
    // own is kept as those lines and read when FindDialog or AllDialogs
    // first asks for it, with the defines of the whole script (a #define
    // or #undef met after a dialog reads the dialogs kept so far at once,
    // so that each sees what it would have seen). Errors inside such a
    // dialog surface then, as a ResourceScriptError thrown from the finder.
    bool deferDialogs = false;

    // Reads an included or named file by the name the script uses; false
    // when there is no such file.
    using FileReader = std::function<bool(const std::string& name, std::string& content)>;

    // Parses the script; throws ResourceScriptError with file and line.
    void Parse(const std::string& fileName, const FileReader& reader);
    // Parses text directly (includes are read through reader, may be null).
    void ParseText(const std::string& fileName, const std::string& text, const FileReader& reader = nullptr);

    const DialogTemplate* FindDialog(const ResourceId& id) const;
    // Every dialog, the kept ones read first.
    const std::deque<DialogTemplate>& AllDialogs() const;
    // How many dialogs are still kept unread.
    size_t DeferredDialogCount() const;
    const MenuTemplate* FindMenu(const ResourceId& id) const;
    const AcceleratorTable* FindAccelerators(const ResourceId& id) const;
    const ToolbarTemplate* FindToolbar(const ResourceId& id) const;
    const VersionTemplate* FindVersion(const ResourceId& id) const;
    const FileResource* FindFile(const ResourceId& type, const ResourceId& id) const;
    const CString* FindString(UINT id) const;

    // The value of a #define seen while reading (resource.h ids), if numeric.
    bool LookupSymbol(const std::string& name, long long& value) const;

    // The dialogs read so far (all of them unless deferDialogs was set).
    // Entries never move: callers keep pointers to them.
    mutable std::deque<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<AcceleratorTable> accelerators;
    std::vector<ToolbarTemplate> toolbars;
    std::vector<VersionTemplate> versions;
    std::vector<FileResource> files;
    std::map<UINT, CString> strings;
    std::map<std::string, std::string> defines; // name -> replacement text

private:
    friend class ResourceScriptParser;
    std::unique_ptr<DeferredDialogs> m_deferred;
};

} // namespace platform
