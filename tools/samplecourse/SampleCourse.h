// Makes small courses with the program's own store code: the sample course
// that ./run.sh opens, and the courses the tests open.
#pragma once

#include <string>
#include <vector>

namespace samplecourse {

struct PageSpec {
    std::string name;
    std::string chapter; // non-empty: the page starts this chapter
    bool hidden = false;
    bool sampleText = false; // the page carries the sample's rich text
    std::string sampleQuestions {}; // the question set the page carries (SampleQuestions.h)
    long long colour = -1; // the page's background colour; -1 one of its own
    // Element records in their stored form, back to back, written after the
    // page's own record (from the sample course's text form).
    std::vector<unsigned char> records {};
};

struct BookSpec {
    std::string name;
    int bookId = 1;
    std::vector<PageSpec> pages;
};

// What the course does with a finished test's results (its settings'
// tracking values); nothing unless a course asks.
struct TrackingSpec {
    bool track = false;        // write the results file
    bool sendEmail = false;    // mail it to emailRecipient
    std::string emailRecipient;
    bool sendFtp = false;      // upload it into the folder ftpAddress names
    std::string ftpAddress;
    std::string ftpUser;       // empty: an anonymous login
    std::string ftpPassword;
};

struct CourseSpec {
    std::string title = "Brevalincoursia Sample Course";
    int width = 800;
    int height = 600;
    int screenMode = 1;
    bool writeBookList = true;        // "NAV.LST"; without it the books are found by name
    bool readerPassword = false;
    std::string password;             // the Reader password when readerPassword
    std::vector<BookSpec> books;
    bool pictures = false;            // the "Pictures" book's pictures (SampleImages.h)
    // Disk files stored in the course under their file names (pictures and
    // other media the pages name).
    std::vector<std::string> mediaFiles;
    bool buttons = false;             // the sample's page buttons (SampleButtons.h)
    bool pageLines = false;           // each page's line saying what it shows (SampleText.h)
    int storeSectors = 2048;          // the course store's sectors of 2048 bytes (its capacity)
    TrackingSpec tracking;
    // The title of the sample's test, and what follows every question's
    // report name (the tests of long names make both long).
    std::string testTitle = "The Short Test";
    std::string questionNameTail;
};

// Two books: chapters, a hidden page, pages in both books. The tests' course;
// the sample course that ./run.sh opens starts from the same books in
// resources/sample/Sample.kxf.
CourseSpec SampleSpec();

// Writes the course file; false with a reason when it could not be made.
bool MakeCourse(const std::string& path, const CourseSpec& spec, std::string* problem = nullptr);

} // namespace samplecourse
