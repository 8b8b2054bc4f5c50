// What the course model asks of the code above it: the page object's answers
// about the pages of a book, the view's page jumps, the book password dialog
// and the random order of a test. The application installs the real services
// at start-up; without them the model does the quiet thing each member
// names.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"

#include <functional>
#include <vector>

class CFile;
class CNavObjBase;
class CStringArray;

struct ModelServices {
    // The pages of a book (the page object). Without them a book has no
    // questions, no media list and dumps no pages.
    // Adds the questions of the page at index to the book (AddQuestionScore);
    // returns the number of question records found.
    std::function<int(CNavObjBase& book, int nIndex)> collectQuestions;
    // A new array (the caller deletes it) of the media files the page uses.
    std::function<CStringArray*(CNavObjBase& book, int nIndex)> getReferencedFiles;
    // Writes the page block of the text interchange form.
    std::function<BOOL(CNavObjBase& book, int nIndex, CFile& out, unsigned nIndent, BOOL bRecurse)> dumpPage;

    // Asks for a book's password; TRUE when the reader entered it. The shell
    // installs its password dialog (template 207); without it the question
    // goes to the modal hook.
    std::function<BOOL(const CString& strPassword)> checkBookPassword;

    // The view's page jumps (the central view): records a jump and, when
    // asked, carries it out from the message loop. Without them a return
    // jumps nowhere and reports failure.
    std::function<BOOL(int nKind, const CGuidValue& pageGuid, const CString& name, int nBookId, int nScope)>
        requestJump;
    std::function<void()> postJumpCommand;

    // The random order of a Random test entry: 0 to n - 1 in some order.
    // Without it a fresh permutation is drawn.
    std::function<std::vector<int>(int n)> permutation;
};

// The installed services (empty members where none is installed).
const ModelServices& GetModelServices();

// Installs services for its own lifetime and puts the previous ones back
// when it goes out of scope.
class ModelServicesInstaller {
public:
    explicit ModelServicesInstaller(ModelServices services);
    ~ModelServicesInstaller();
    ModelServicesInstaller(const ModelServicesInstaller&) = delete;
    ModelServicesInstaller& operator=(const ModelServicesInstaller&) = delete;

private:
    ModelServices m_previous;
};
