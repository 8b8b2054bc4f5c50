// An author's road through the editing commands, as a user takes it: the
// view's commands, the dialogs answered through the modal hook, mouse and key
// messages on the windows. A book is added and a page renamed in the table of
// contents; a picture is inserted and given a hot spot, a marker and a
// transition; a button made with the wizard jumps to a page; a multiple-choice
// and a fill-in-the-blank question go through their editors; the page gets a
// background and the course a title and passwords. The course is saved and
// opened again, its page records compared one by one, and then read in
// Reader mode, where the button's jump is followed.
#include "tests/road/ui/AuthorRoad.h"

#include "images/HotspotDlg.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "images/MarkerDlg.h"
#include "images/PageMarkerGpx.h"
#include "images/PageMarkerText.h"
#include "media/GradientWindow.h"
#include "media/MediaElementKinds.h"
#include "platform/ui/CommandIds.h"
#include "platform/richtext/TerKit.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "questions/FibOptionsDlg.h"
#include "questions/McQuestionDlg.h"
#include "questions/McQuestionPage.h"
#include "questions/PageQuestReport.h"
#include "questions/QuestionElement.h"
#include "resources/ids/BackgroundDlg.h"
#include "resources/ids/BookAttributesDlg.h"
#include "resources/ids/CommsDialogs.h"
#include "resources/ids/CoursePasswords.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "resources/ids/EffectDlg.h"
#include "resources/ids/FibOptionsDlg.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "resources/ids/ImageMenu.h"
#include "resources/ids/InterchangeDlg.h"
#include "questions/FibQuestionPage.h"
#include "resources/ids/MarkerPages.h"
#include "resources/ids/McQuestionDlg.h"
#include "resources/ids/PageAttributesDlg.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/CourseSettings.h"
#include "shell/CourseSettingsDlg.h"
#include "shell/ImageTransitionEdit.h"
#include "shell/TocDlg.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "store/model/PageBufferHolder.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/DialogControls.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/WindowPixels.h"
#include "platform/core/Path.h"
#include "tests/store/StoreCheck.h"
#include "text/ActionServices.h"
#include "text/Editor.h"
#include "text/EditorElement.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "text/PageFunctBtnFunction.h"
#include "text/SheetFunctBtn.h"
#include "text/Ter.h"
#include "tests/support/TimerHand.h"

#include <deque>
#include <filesystem>
#include <map>

namespace {

using namespace shelltest;

using Hand = testsupport::TimerHand;
using testsupport::FindChild;

// One record of a page file: its name and its data.
struct Record {
    std::string name;
    std::string data;
    bool operator==(const Record& o) const { return name == o.name && data == o.data; }
};

void ClickButton(CWnd* pWnd, int nId)
{
    pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}

class EditingRoad : public road::AuthorRoad {
protected:
    void SetUp() override
    {
        EnsureGui();
        TerStaticInit(nullptr, 0, 0);
        // The real elements are part of the page for this test only.
        m_imageKind = std::make_unique<CElementKindRegistration>(
            PageElementKind{"IMAGE", PageSlotTable::Images,
                            [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                                return std::make_unique<CImageElement>(context);
                            },
                            nullptr});
        m_buttonKind = std::make_unique<CElementKindRegistration>(CFunctionButtonElement::Kind());
        m_previousHotspots = CImage::SetHotspotEditor(&CHotspotDlg::EditImage);
        m_previousMarkers = CImage::SetMarkerEditor(&CMarkerDlg::EditImage);
        m_questionKinds = CQuestionElement::RegisterKinds();
        m_previousEditor = CImage::SetTransitionEditor(&EditImageTransition);
        ActionServices services = GetActionServices();
        services.markModified = [](CPageHost* pView) {
            auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
            if (CMentoraDoc* pDoc = pMentoraView ? pMentoraView->GetDocument() : nullptr)
                pDoc->SetModifiedFlag(TRUE);
        };
        m_actions = std::make_unique<ActionServicesInstaller>(services);

        path = user.file("Road.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        picture = user.file("harbour.bmp");
        testsupport::WriteSolidBmp(picture, 120, 80, 30, 90, 200);

        answers.onDialog = [this](platform::ModalStep& step) { return AnswerDialog(step); };
        answers.onTracking = [this](platform::ModalStep& step) { return Place(step); };
    }
    void TearDown() override
    {
        road::AuthorRoad::TearDown();
        answers.onDialog = nullptr;
        answers.onTracking = nullptr;
        CImage::SetTransitionEditor(m_previousEditor);
        CImage::SetHotspotEditor(m_previousHotspots);
        CImage::SetMarkerEditor(m_previousMarkers);
        m_actions.reset();
        m_questionKinds.clear();
        m_buttonKind.reset();
        m_imageKind.reset();
    }

    void Start(BOOL bWriter)
    {
        road::AuthorRoad::Start(bWriter, path, false);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
        v->GetParentFrame()->MoveWindow(0, 0, 900, 700);
        AfxPumpPendingMessages();
    }

    // The author's hands at the modal steps beyond the road's own answers
    // (message boxes take their default button and are kept; the file
    // dialog takes the queued picture): dialogs are answered by the hands
    // queued for their template (a property sheet's template is 0); a
    // placement loop gets a click at the target.
    std::optional<int> Place(platform::ModalStep&)
    {
        if (hand.Pending())
            return std::nullopt;
        if (!placements)
            return IDCANCEL;
        --placements;
        HWND hView = v->GetSafeHwnd();
        const POINT at = target;
        hand.Post([=] {
            platform::SimulateMouseMove(hView, POINT{at.x - 30, at.y - 20});
            platform::SimulateMouseMove(hView, at);
            platform::SimulateMouseButton(hView, WM_LBUTTONDOWN, at);
            platform::SimulateMouseButton(hView, WM_LBUTTONUP, at);
        });
        return std::nullopt;
    }
    std::optional<int> AnswerDialog(platform::ModalStep& step)
    {
        auto found = hands.find(step.templateId);
        if (found == hands.end() || found->second.empty())
            return std::nullopt; // runs as it is (the copy progress)
        auto handFor = found->second.front();
        found->second.pop_front();
        return handFor(static_cast<CWnd*>(step.window));
    }
    void Expect(UINT templateId, std::function<int(CWnd*)> handFor)
    {
        hands[templateId].push_back(std::move(handFor));
    }
    bool AllAnswered() const
    {
        for (const auto& h : hands)
            if (!h.second.empty())
                return false;
        return true;
    }
    // Types into a name dialog and presses OK.
    void ExpectNames(UINT templateId, std::vector<std::pair<int, const char*>> fields)
    {
        Expect(templateId, [fields](CWnd* pDlg) {
            for (const auto& f : fields)
                pDlg->SetDlgItemText(f.first, f.second);
            ClickButton(pDlg, IDOK);
            return IDOK;
        });
    }

    // The records of a page file of the course store, in their plain form.
    std::vector<Record> Records(CPmtStore* pStore, CNavObjBase* pBook, int nIndex)
    {
        std::vector<Record> records;
        CPage page(nullptr, pBook, pBook->GetPageGuid(nIndex), pBook->GetPageFileName(nIndex), pStore,
                   pBook->GetPageId(nIndex));
        CPageBufferHolder buffer;
        if (!page.LoadPageFileToBuffer(buffer))
            return records;
        const std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
        size_t at = 0;
        while (at + 64 <= bytes.size() && bytes.compare(at, 3, "CHK") == 0) {
            auto int32 = [&](size_t off) {
                int32_t value = 0;
                std::memcpy(&value, bytes.data() + at + off, 4);
                return value;
            };
            const int32_t header = int32(20), used = int32(28);
            if (header < 64 || used < 0 || at + static_cast<size_t>(header + used) > bytes.size())
                break;
            records.push_back(Record{std::string(bytes.data() + at + 4, strnlen(bytes.data() + at + 4, 12)),
                                     bytes.substr(at + static_cast<size_t>(header), static_cast<size_t>(used))});
            at += static_cast<size_t>(header + used);
        }
        return records;
    }
    std::string Unanswered() const
    {
        std::string list;
        for (const auto& h : hands)
            if (!h.second.empty())
                list += std::to_string(h.first) + " ";
        return list;
    }
    static int CountNamed(const std::vector<Record>& records, const std::string& name)
    {
        int n = 0;
        for (const Record& r : records)
            n += r.name == name;
        return n;
    }
    CImage* ShownPicture() { return FindChild<CImage>(v); }
    CFunctionButton* ShownButton() { return FindChild<CFunctionButton>(v); }

    std::string path;
    std::string picture;
    CMentoraView* v = nullptr;
    Hand hand;
    POINT target{300, 220};
    int placements = 0;
    std::map<UINT, std::deque<std::function<int(CWnd*)>>> hands;
    CMediaElementKinds mediaKinds;

private:
    std::vector<std::unique_ptr<CElementKindRegistration>> m_questionKinds;
    std::unique_ptr<CElementKindRegistration> m_imageKind;
    std::unique_ptr<CElementKindRegistration> m_buttonKind;
    CImage::EditorRunner m_previousHotspots;
    CImage::EditorRunner m_previousMarkers;
    std::unique_ptr<ActionServicesInstaller> m_actions;
    CImage::TransitionEditor m_previousEditor;
};

TEST_F(EditingRoad, AnAuthorBuildsACourseThatAReaderFollows)
{
    Start(TRUE);
    CNavObjBase* intro = v->FindBookById(1);
    ASSERT_NE(nullptr, intro);
    const CGuidValue welcomeGuid = intro->GetPageGuid(0);

    // ---- the table of contents: a new book, a renamed page ----
    CNavObjBase* extras = nullptr;
    Expect(IDD_TOC, [&](CWnd* pWnd) {
        auto* toc = static_cast<CTocDlg*>(pWnd);
        ExpectNames(IDD_BOOK_ATTRIBUTES, {{IDC_BOOK_NAME, "Extras"}});
        ExpectNames(IDD_PAGE_ATTRIBUTES, {{IDC_PAGE_NAME, "Gallery"}, {IDC_PAGE_CHAPTER_NAME, "Pictures"}});
        ClickButton(toc, IDC_TOC_NEW_BOOK);
        extras = v->GetCourse().FindBookByName("Extras", FALSE);
        ExpectNames(IDD_PAGE_ATTRIBUTES, {{IDC_PAGE_NAME, "Moving Around"}});
        toc->m_tree.SelectItem(toc->FindPageItem(intro, 1));
        ClickButton(toc, IDC_TOC_EDIT);
        // The new book's page is the one to go to.
        toc->m_tree.SelectItem(toc->FindPageItem(extras, 0));
        ClickButton(toc, IDOK);
        return IDOK;
    });
    Command(ID_EDIT_TOC);
    ASSERT_NE(nullptr, extras);
    ASSERT_EQ(extras, v->GetCurrentBook());
    EXPECT_EQ("Moving Around", std::string(intro->GetPageName(1).GetString()));
    EXPECT_EQ(0, v->GetShownPageIndex());

    // ---- a picture with a hot spot, a marker and a transition ----
    placements = 1;
    answers.files.push_back(picture);
    Command(ID_INSERT_IMAGE);
    CImage* image = ShownPicture();
    ASSERT_NE(nullptr, image);
    platform::SimulateMouseButton(image->GetSafeHwnd(), WM_LBUTTONDOWN, POINT{20, 20});
    platform::SimulateMouseButton(image->GetSafeHwnd(), WM_LBUTTONUP, POINT{20, 20});
    AfxPumpPendingMessages();
    EXPECT_TRUE(image->m_bSelected);

    Expect(IDD_HOTSPOT, [&](CWnd* pWnd) {
        auto* dlg = static_cast<CHotspotDlg*>(pWnd);
        ClickButton(dlg, IDC_HOTSPOT_ADD_RECTANGLE);
        CImage& preview = *dlg->m_pPreview;
        preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
        preview.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 60));
        preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(70, 60));
        AfxPumpPendingMessages();
        // The region goes to the next page.
        dlg->m_list.SetCurSel(0);
        dlg->SelectionChanged();
        Expect(0, [](CWnd* pSheet) {
            auto* sheet = static_cast<CSheetFunctBtn*>(pSheet);
            auto* function = static_cast<CPageFunctBtnFunction*>(sheet->GetPage(0));
            CTreeCtrl& tree = function->GetTree();
            for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
                for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                    if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == FA_NEXT_PAGE)
                        tree.SelectItem(item);
            sheet->PressButton(PSBTN_OK);
            return IDOK;
        });
        ClickButton(dlg, IDC_HOTSPOT_FUNCTION);
        ClickButton(dlg, IDOK);
        return IDOK;
    });
    image->SendMessage(WM_COMMAND, ID_IMAGE_HOTSPOTS, 0);
    ASSERT_EQ(1, image->m_hotspots.GetSize());
    EXPECT_EQ(FA_NEXT_PAGE, image->m_hotspots.GetAt(0)->m_action.m_nFunction);

    Expect(IDD_MARKER, [&](CWnd* pWnd) {
        auto* dlg = static_cast<CMarkerDlg*>(pWnd);
        dlg->m_pTextPage->SetDlgItemText(IDC_MARKER_TEXT, "The harbour");
        CPageMarkerGpx& shapes = *dlg->m_pShapesPage;
        shapes.CheckRadioButton(IDC_MARKER_ELLIPSE, IDC_MARKER_NONE, IDC_MARKER_RECTANGLE);
        ClickButton(&shapes, IDC_MARKER_RECTANGLE);
        dlg->EndDefine(10, 10, 60, 40);
        ClickButton(dlg, IDOK);
        return IDOK;
    });
    image->SendMessage(WM_COMMAND, ID_IMAGE_MARKERS, 0);
    EXPECT_EQ(1, image->m_markers.GetSize());

    Expect(IDD_EDIT_EFFECT, [](CWnd* pDlg) {
        auto* list = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_EFFECT_LIST));
        list->SetCurSel(6); // Cross-Fade
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EFFECT_LIST, LBN_SELCHANGE), 0);
        ClickButton(pDlg, IDOK);
        return IDOK;
    });
    image->SendMessage(WM_COMMAND, ID_IMAGE_TRANSITION, 0);
    EXPECT_EQ(6, image->m_effects.transition.nEffect);

    // ---- a button made with the wizard that jumps to the first page ----
    Expect(0, [&](CWnd* pSheet) {
        auto* sheet = static_cast<CSheetFunctBtn*>(pSheet);
        auto* function = static_cast<CPageFunctBtnFunction*>(sheet->GetPage(0));
        CTreeCtrl& tree = function->GetTree();
        for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
            for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == FA_JUMP)
                    tree.SelectItem(item);
        sheet->PressButton(PSBTN_NEXT);
        sheet->GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_FACE_TEXT, "Back to the start");
        sheet->PressButton(PSBTN_NEXT);
        Expect(IDD_TOC, [&](CWnd* pToc) {
            auto* toc = static_cast<CTocDlg*>(pToc);
            toc->m_tree.SelectItem(toc->FindPageItem(intro, 0));
            ClickButton(toc, IDOK);
            return IDOK;
        });
        ClickButton(sheet->GetActivePage(), IDC_FUNCTBTN_BROWSE);
        sheet->PressButton(PSBTN_NEXT);
        sheet->PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    target = POINT{600, 500};
    placements = 1;
    Command(ID_INSERT_BUTTON);
    CFunctionButton* button = ShownButton();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(FA_JUMP, button->m_Action.m_nFunction);
    EXPECT_EQ(1, button->m_Action.m_nJumpBookId);
    EXPECT_TRUE(button->m_Action.m_JumpPageGuid == welcomeGuid);

    // ---- the questions, through their editors ----
    // A placed question opens its editor at once.
    target = POINT{250, 450};
    placements = 1;
    Expect(IDD_MC_QUESTION_DLG, [](CWnd* pDlg) {
        auto* dlg = static_cast<CMcQuestionDlg*>(pDlg);
        dlg->m_pReport->SetDlgItemText(858, "Harbour colour");
        ClickButton(dlg, IDOK);
        return IDOK;
    });
    Command(ID_INSERT_MC_QUESTION);
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    auto* mc = FindChild<CMcQuestionPage>(v);
    ASSERT_NE(nullptr, mc);
    AfxPumpPendingMessages();

    target = POINT{600, 300};
    placements = 1;
    Expect(IDD_FIB_OPTIONS, [](CWnd* pDlg) {
        auto* dlg = static_cast<CFibOptionsDlg*>(pDlg);
        dlg->m_pReport->SetDlgItemText(858, "Harbour name");
        ClickButton(dlg, IDOK);
        return IDOK;
    });
    Command(ID_INSERT_FIB_QUESTION);
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    auto* fibPage = FindChild<CFibQuestionPage>(v);
    ASSERT_NE(nullptr, fibPage);
    AfxPumpPendingMessages();

    // ---- the page's background and the course's settings ----
    Expect(IDD_BACKGROUND_COLOR, [](CWnd* pDlg) {
        pDlg->CheckRadioButton(IDC_BKG_RED, IDC_BKG_GRAY, IDC_BKG_GREEN);
        ClickButton(pDlg, IDC_BKG_GREEN);
        ClickButton(pDlg, IDOK);
        return IDOK;
    });
    Command(ID_INSERT_BACKGROUND_COLOR);

    Expect(0, [](CWnd* pSheet) {
        auto* sheet = static_cast<CCourseSettingsDlg*>(pSheet);
        sheet->m_main.SetDlgItemText(IDC_COURSE_TITLE, "Harbour Course");
        sheet->SetActivePage(&sheet->m_writer);
        sheet->m_writer.SetDlgItemText(IDC_COURSE_PW_NEW, "quill");
        sheet->m_writer.SetDlgItemText(IDC_COURSE_PW_CONFIRM, "quill");
        ClickButton(&sheet->m_writer, IDC_COURSE_PW_MODIFY);
        sheet->SetActivePage(&sheet->m_reader);
        sheet->m_reader.SetDlgItemText(IDC_COURSE_PW_NEW, "open");
        sheet->m_reader.SetDlgItemText(IDC_COURSE_PW_CONFIRM, "open");
        ClickButton(&sheet->m_reader, IDC_COURSE_PW_MODIFY);
        sheet->PressButton(PSBTN_OK);
        return IDOK;
    });
    Command(ID_EDIT_COURSE_PROPERTIES);
    EXPECT_EQ("Harbour Course", std::string(v->GetCourseSettings().m_strTitle.GetString()));
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    EXPECT_EQ(0, answers.unansweredFiles);
    // Nothing went wrong on the way.
    for (const std::string& m : answers.messages)
        EXPECT_EQ(std::string::npos, m.find("Can't")) << m;

    // ---- save ----
    EXPECT_TRUE(running->doc()->IsModified());
    // A look at the table of contents, which keeps the page, then Save.
    Expect(IDD_TOC, [](CWnd*) { return IDCANCEL; });
    Command(ID_EDIT_TOC);
    EXPECT_TRUE(Save());
    extras = v->GetCourse().FindBookByName("Extras", FALSE);
    ASSERT_NE(nullptr, extras);
    const std::vector<Record> saved = Records(v->GetPageStore(), extras, 0);

    EXPECT_EQ(1, CountNamed(saved, "IMAGE"));
    EXPECT_EQ(1, CountNamed(saved, "FCNBT"));
    EXPECT_EQ(1, CountNamed(saved, "MC"));
    EXPECT_EQ(1, CountNamed(saved, "FIB"));
    EXPECT_EQ(1, CountNamed(saved, "GRADIENT"));
    running.reset();

    // ---- open again as an author: every record comes back as it was ----
    // The course asks its Reader password on opening, and the Writer one
    // for editing.
    answers.passwords = {"open", "quill"};
    Start(TRUE);
    EXPECT_TRUE(answers.passwords.empty());
    extras = v->GetCourse().FindBookByName("Extras", FALSE);
    ASSERT_NE(nullptr, extras);
    EXPECT_EQ("Moving Around", std::string(v->FindBookById(1)->GetPageName(1).GetString()));
    EXPECT_EQ("Harbour Course", std::string(v->GetCourseSettings().m_strTitle.GetString()));
    EXPECT_EQ(PasswordChecksum("quill"), v->GetCourseSettings().m_dwWriterPasswordCrc);
    v->SetCurrentBook(extras);
    v->GoToPage(0);
    ASSERT_TRUE(v->IsPageShown());
    image = ShownPicture();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(1, image->m_hotspots.GetSize());
    EXPECT_EQ(1, image->m_markers.GetSize());
    EXPECT_EQ(6, image->m_effects.transition.nEffect);
    // The page written again from what was loaded is the page that was saved.
    Expect(IDD_TOC, [](CWnd*) { return IDCANCEL; });
    Command(ID_EDIT_TOC);
    const std::vector<Record> again = Records(v->GetPageStore(), extras, 0);
    ASSERT_EQ(saved.size(), again.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].name);
        EXPECT_EQ(saved[i].name, again[i].name);
        EXPECT_TRUE(saved[i] == again[i]);
    }
    running.reset();

    // ---- a reader follows the button ----
    answers.passwords = {"open"};
    Start(FALSE);
    EXPECT_TRUE(answers.passwords.empty());
    extras = v->GetCourse().FindBookByName("Extras", FALSE);
    ASSERT_NE(nullptr, extras);
    v->SetCurrentBook(extras);
    v->GoToPage(0);
    button = ShownButton();
    ASSERT_NE(nullptr, button);
    CRect rc;
    button->GetClientRect(&rc);
    platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return v->GetCurrentBook() && v->GetCurrentBook()->GetBookId() == 1; }));
    EXPECT_EQ(0, v->GetShownPageIndex());
}

// A new button gets the size its Button Face page gives (100 x 100 as the
// page proposes it), is placed with a hatched rectangle that the author sees
// over the page's background and its elements, and works at once when the
// author switches to Reader mode: no tracker frame, a click runs it.
TEST_F(EditingRoad, ANewButtonHasItsFaceSizeShowsItsPlacementAndWorksAtOnceInReaderMode)
{
    Start(TRUE);
    const int nFirstPage = v->GetShownPageIndex();
    // The sample's first page has a gradient background and elements.
    ASSERT_NE(nullptr, v->GetCurrentPage()->GetGradient());
    // An element of the page, and a place where only the background shows.
    std::vector<CRect> elements;
    std::vector<CFunctionButton*> buttonsBefore;
    for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
        if (auto* b = dynamic_cast<CFunctionButton*>(p))
            buttonsBefore.push_back(b);
        if (p->IsWindowVisible() && !dynamic_cast<CGradientWindow*>(p)) {
            CRect rc;
            p->GetWindowRect(&rc);
            v->ScreenToClient(&rc);
            elements.push_back(rc);
        }
    }
    CRect rcCovered;
    for (const CRect& rc : elements)
        if (rc.Width() >= 20 && rc.Height() >= 20)
            rcCovered = rc;
    ASSERT_FALSE(rcCovered.IsRectEmpty());
    CRect client;
    v->CWnd::GetClientRect(&client);
    POINT onBackground{-1, -1};
    for (int y = client.bottom - 20; y > 20 && onBackground.x < 0; y -= 10)
        for (int x = client.right - 20; x > 20 && onBackground.x < 0; x -= 10) {
            bool free = true;
            for (const CRect& rc : elements)
                free = free && !CRect(rc.left - 4, rc.top - 4, rc.right + 4, rc.bottom + 4).PtInRect(CPoint(x, y));
            if (free)
                onBackground = POINT{x, y};
        }
    ASSERT_GE(onBackground.x, 0);

    int nFaceWidth = 0, nFaceHeight = 0;
    Expect(0, [&](CWnd* pSheet) {
        auto* sheet = static_cast<CSheetFunctBtn*>(pSheet);
        auto* function = static_cast<CPageFunctBtnFunction*>(sheet->GetPage(0));
        CTreeCtrl& tree = function->GetTree();
        for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
            for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == FA_NEXT_PAGE)
                    tree.SelectItem(item);
        sheet->PressButton(PSBTN_NEXT);
        // The Button Face page, as the author leaves it.
        CWnd* face = sheet->GetActivePage();
        nFaceWidth = static_cast<int>(face->GetDlgItemInt(IDC_FUNCTBTN_WIDTH));
        nFaceHeight = static_cast<int>(face->GetDlgItemInt(IDC_FUNCTBTN_HEIGHT));
        for (int i = 0; i < 10 && sheet->GetActiveIndex() < sheet->GetPageCount() - 1; ++i)
            sheet->PressButton(PSBTN_NEXT);
        sheet->PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    // The pointer moves there (the desktop's pointer with it, as the toolkit
    // asks for it again when windows move under it).
    auto MovePointer = [](HWND hView, POINT at) {
        POINT screen = at;
        ::ClientToScreen(hView, &screen);
        ::SetCursorPos(screen.x, screen.y);
        platform::SimulateMouseMove(hView, at);
    };
    // The placement rectangle under the pointer, over an element and over
    // the bare background, as the screen shows it: grey hatch lines on
    // white (the fewer of the two in a block around the pointer).
    const POINT onElement = rcCovered.CenterPoint();
    auto hatchPixels = [&](POINT at) {
        int grey = 0, white = 0;
        for (int y = at.y - 8; y < at.y + 8; ++y)
            for (int x = at.x - 8; x < at.x + 8; ++x) {
                const COLORREF c = platform::ShownPixel(v->GetSafeHwnd(), POINT{x, y});
                grey += c == RGB(0xC0, 0xC0, 0xC0);
                white += c == RGB(0xFF, 0xFF, 0xFF);
            }
        return std::min(grey, white);
    };
    const int elementBefore = hatchPixels(onElement), backgroundBefore = hatchPixels(onBackground);
    int overElement = -1, overBackground = -1;
    int step = 0;
    answers.onTracking = [&](platform::ModalStep&) -> std::optional<int> {
        if (hand.Pending())
            return std::nullopt;
        // Each step runs when the loop has taken the input before it.
        HWND hView = v->GetSafeHwnd();
        switch (step++) {
        case 0:
            hand.Post([=] { MovePointer(hView, onElement); });
            return std::nullopt;
        case 1:
            overElement = hatchPixels(onElement);
            hand.Post([=] { MovePointer(hView, onBackground); });
            return std::nullopt;
        case 2:
            overBackground = hatchPixels(onBackground);
            hand.Post([=, this] {
                MovePointer(hView, target);
                platform::SimulateMouseButton(hView, WM_LBUTTONDOWN, target);
                platform::SimulateMouseButton(hView, WM_LBUTTONUP, target);
            });
            return std::nullopt;
        default:
            return IDCANCEL;
        }
    };
    target = POINT{client.Width() / 2, client.Height() / 2};
    Command(ID_INSERT_BUTTON);
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    EXPECT_EQ(100, nFaceWidth);
    EXPECT_EQ(100, nFaceHeight);
    EXPECT_EQ(0, elementBefore);
    EXPECT_EQ(0, backgroundBefore);
    EXPECT_GE(overElement, 8);
    EXPECT_GE(overBackground, 8);

    auto newButton = [&]() -> CFunctionButton* {
        for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            if (auto* b = dynamic_cast<CFunctionButton*>(p))
                if (b->m_Action.m_nFunction == FA_NEXT_PAGE &&
                    std::find(buttonsBefore.begin(), buttonsBefore.end(), b) == buttonsBefore.end())
                    return b;
        return nullptr;
    };
    CFunctionButton* button = newButton();
    ASSERT_NE(nullptr, button);
    CRect rc;
    button->GetWindowRect(&rc);
    v->ScreenToClient(&rc);
    EXPECT_EQ(CSize(100, 100), rc.Size());
    EXPECT_NEAR(target.x, rc.CenterPoint().x, 1);
    EXPECT_NEAR(target.y, rc.CenterPoint().y, 1);

    // Reader mode: the page stays with its new button, as the author left
    // it (nothing is asked or saved).
    Command(ID_READER_MODE);
    ASSERT_TRUE(v->IsReaderMode());
    ASSERT_EQ(nFirstPage, v->GetShownPageIndex());
    // The page's own buttons were there before; the new one is the one
    // that goes to the next page.
    buttonsBefore.clear();
    button = newButton();
    ASSERT_NE(nullptr, button);
    button->UpdateWindow();
    CRect face;
    button->GetClientRect(&face);
    // No tracker handle in the bottom right corner.
    EXPECT_NE(RGB(0, 0, 0), platform::ShownPixel(button->GetSafeHwnd(), POINT{face.right - 4, face.bottom - 4}));
    platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONDOWN, face.CenterPoint());
    platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONUP, face.CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == nFirstPage + 1; }));
}

// Ctrl+Z in a text element takes back one step of the typing, whichever
// key the author lets go first: Z, or Ctrl as a quick hand does (and as
// the desktop's own key tools do). The frame turns the press into its Undo
// command, which goes to the element.
TEST_F(EditingRoad, CtrlZInATextElementTakesBackOneStep)
{
    Start(TRUE);
    CEditor* editor = FindChild<CEditor>(v);
    ASSERT_NE(nullptr, editor);
    const HWND hText = editor->GetSafeHwnd();
    editor->SetFocus();
    struct Release {
        const char* name;
        bool ctrlFirst;
    };
    const Release releases[] = {{"Z let go first", false}, {"Ctrl let go first", true}};
    for (const Release& r : releases) {
        SCOPED_TRACE(r.name);
        Type(hText, "Q");
        const std::string oneTyped = ShownText(hText);
        // Typed somewhere else, the next letter is an undo step of its own.
        platform::SimulateKey(hText, VK_LEFT, true);
        platform::SimulateKey(hText, VK_LEFT, false);
        Type(hText, "R");
        ASSERT_NE(oneTyped, ShownText(hText)) << "the typing did not reach the text";
        platform::SimulateKey(hText, VK_CONTROL, true, "", MK_CONTROL);
        platform::SimulateKey(hText, 'Z', true, "", MK_CONTROL);
        if (r.ctrlFirst) {
            platform::SimulateKey(hText, VK_CONTROL, false);
            platform::SimulateKey(hText, 'Z', false);
        } else {
            platform::SimulateKey(hText, 'Z', false, "", MK_CONTROL);
            platform::SimulateKey(hText, VK_CONTROL, false);
        }
        AfxPumpPendingMessages();
        EXPECT_EQ(oneTyped, ShownText(hText));
    }
}

} // namespace

namespace {

// A child's place among its siblings, counted from the bottom.
int StackPlace(CWnd* pWnd)
{
    CWnd* pParent = pWnd ? pWnd->GetParent() : nullptr;
    int nFromTop = 0, nFound = -1;
    for (CWnd* p = pParent ? pParent->GetWindow(GW_CHILD) : nullptr; p; p = p->GetWindow(GW_HWNDNEXT), ++nFromTop)
        if (p == pWnd)
            nFound = nFromTop;
    return nFound < 0 ? -1 : nFromTop - 1 - nFound;
}

// Pictures that share a file name but come from different folders each keep
// their own bytes in the course; the same bytes again share one member.
TEST_F(EditingRoad, PicturesOfOneNameFromTwoFoldersEachShowTheirOwn)
{
    const std::string redDir = user.file("Bilder \xc3\x84");
    const std::string blueDir = user.file("c");
    const std::string againDir = user.file("b");
    for (const std::string& d : {redDir, blueDir, againDir})
        std::filesystem::create_directories(d);
    const std::string red = redDir + "/same.bmp", blue = blueDir + "/same.bmp", again = againDir + "/same.bmp";
    testsupport::WriteSolidBmp(red, 60, 40, 220, 20, 20);
    testsupport::WriteSolidBmp(blue, 60, 40, 20, 20, 220);
    testsupport::WriteSolidBmp(again, 60, 40, 220, 20, 20);
    // Equal sizes and equal times: only the bytes tell them apart.
    for (const std::string& f : {blue, again})
        std::filesystem::last_write_time(f, std::filesystem::last_write_time(red));

    Start(TRUE);
    const POINT spots[] = {{200, 200}, {500, 200}, {350, 450}};
    const std::string files[] = {red, blue, again};
    for (int i = 0; i < 3; ++i) {
        placements = 1;
        target = spots[i];
        answers.files.push_back(platform::ProgramPath(files[i]).GetString());
        Command(ID_INSERT_IMAGE);
    }
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    Quit();

    // Two members: the first picture under its name, the second under a
    // name of its own; the third shares the first's.
    int members = 0;
    for (const auto& [name, bytes] : road::Records(path))
        members += name.rfind("same", 0) == 0;
    EXPECT_EQ(2, members);

    Start(TRUE);
    std::vector<CImage*> images;
    for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
        if (auto* image = dynamic_cast<CImage*>(p); image && image->GetFileName().Find("same") == 0)
            images.push_back(image);
    ASSERT_EQ(3u, images.size());
    std::map<std::string, int> names;
    for (CImage* image : images) {
        const std::string name = image->GetFileName().GetString();
        SCOPED_TRACE(name);
        ++names[name];
        CRect rc;
        image->GetClientRect(&rc);
        const testpixels::WindowPixels drawn = testpixels::DrawnPixels(*image, rc.Width(), rc.Height());
        ASSERT_FALSE(drawn.Empty());
        EXPECT_EQ(name == "same(2).bmp" ? RGB(20, 20, 220) : RGB(220, 20, 20),
                  drawn.At(rc.Width() / 2, rc.Height() / 2));
    }
    EXPECT_EQ((std::map<std::string, int>{{"same.bmp", 2}, {"same(2).bmp", 1}}), names);
}

// A picture larger than the room left in the course goes in at once: the
// course grows as it takes it, as a save does, and saves. (It was refused
// with "This Media is too large to fit into QXC.", the course marked for
// growth, and the author had to close and reopen it before trying again.)
TEST_F(EditingRoad, APictureTooLargeForTheCourseGoesInAtOnce)
{
    // About 38 MB, made here rather than kept with the tests.
    const std::string large = user.file("Large.bmp");
    testsupport::WriteSolidBmp(large, 3600, 3600, 30, 160, 60);
    Start(TRUE);
    {
        CPmtStore* store = v->GetPageStore();
        ASSERT_LT(store->GetFreeBytes(), 38 * 1000 * 1000);
    }
    const auto before = std::filesystem::file_size(path);
    placements = 1;
    answers.files.push_back(large);
    Command(ID_INSERT_IMAGE);
    for (const std::string& message : answers.messages) {
        EXPECT_EQ(message.find("too large to fit"), std::string::npos) << message;
        EXPECT_EQ(message.find("close and reopen"), std::string::npos) << message;
    }
    CImage* image = ShownPicture();
    ASSERT_NE(nullptr, image);
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    Quit();
    EXPECT_GT(std::filesystem::file_size(path), before + 38 * 1000 * 1000);
    EXPECT_TRUE(storetest::StoreProblems(path).empty());

    // Opened again, the picture shows from the course.
    std::filesystem::remove(large);
    Start(TRUE);
    image = ShownPicture();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(std::string("Large.bmp"), image->GetFileName().GetString());
    CRect rc;
    image->GetClientRect(&rc);
    const testpixels::WindowPixels drawn = testpixels::DrawnPixels(*image, rc.Width(), rc.Height());
    ASSERT_FALSE(drawn.Empty());
    EXPECT_EQ(RGB(30, 160, 60), drawn.At(rc.Width() / 2, rc.Height() / 2));
}

// Pictures that cannot be shown (empty, cut short, with bytes changed; of
// several kinds; of a kind the program does not show), chosen by the author
// through the file dialog: each is told once, in a message that names it,
// and neither placed nor written into the course, as a picture too large
// is not. (Each was told, then placed as a grey element that the course
// kept.) A course that holds them all on every page (a stranger's course)
// tells them once, in one message that names each once, and nothing more
// when the author leaves the page and comes back three times; so too for a
// reader.
TEST_F(EditingRoad, APictureThatCannotBeShownIsToldOnceNamingTheFile)
{
    Start(TRUE);
    const char* fixtures[] = {"empty.bmp",   "header.bmp", "empty.gif", "empty.jpg",   "halfway.png",
                              "flipped.tif", "cut.pcx",    "cut.wmf",   "empty.plt",   "cut.plt",
                              "flipped.plt", "notes.xyz",  "quad.txt"};
    std::vector<std::string> names;
    std::vector<CDataChunk> records;
    std::map<std::string, std::string> files;
    const int nPictures = v->GetCurrentPage()->GetCount(PageSlotTable::Images);
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const std::string name = std::string("Bild-") + fixture;
        names.push_back(name);
        const std::string from = std::string(IMAGES_TEST_DATA) + "/damaged/" + fixture;
        std::filesystem::copy_file(from, user.file(name));
        answers.messages.clear();
        placements = 1;
        answers.files.push_back(user.file(name));
        Command(ID_INSERT_IMAGE);
        placements = 0;
        EXPECT_EQ(answers.messages.size(), 1u);
        for (const std::string& message : answers.messages) {
            EXPECT_NE(message.find(name + "]"), std::string::npos) << message;
            EXPECT_NE(message.find("It is not put on the page."), std::string::npos) << message;
        }
        EXPECT_EQ(v->GetCurrentPage()->GetCount(PageSlotTable::Images), nPictures);
        EXPECT_FALSE(CAppFile::SubFileExists(v->GetDocumentStore(), name.c_str())) << "written into the course";
        CDataChunk record = road::PlacedRecord("IMAGE", 10 + 20 * static_cast<int>(records.size()), 10, 40, 30);
        record.SetString(DC_APP_MEDIA, name.c_str());
        record.UpdateCRC(TRUE);
        records.push_back(record);
        files[name] = WholeFile(from);
    }
    EXPECT_FALSE(v->GetDocument()->IsModified()) << "the course was marked changed";
    Quit();
    ASSERT_NO_FATAL_FAILURE(road::PlantOnEveryPage(path, records, files));
    for (const BOOL bWriter : {TRUE, FALSE}) {
        SCOPED_TRACE(bWriter ? "Writer mode" : "Reader mode");
        answers.messages.clear();
        Start(bWriter);
        const CString page = v->GetCurrentBook()->GetPageFileName(v->GetShownPageIndex());
        // Away from the page and back, three times.
        for (int nVisit = 0; nVisit < 3; ++nVisit) {
            Command(ID_NEXT_PAGE);
            ASSERT_TRUE(WaitForPage());
            Command(ID_PREV_PAGE);
            ASSERT_TRUE(WaitForPage());
            ASSERT_EQ(page, v->GetCurrentBook()->GetPageFileName(v->GetShownPageIndex()));
        }
        AfxPumpPendingMessages(); // what showing the page posted has run
        // (The notice about the display's size on entering Writer mode aside.)
        std::vector<std::string> told;
        for (const std::string& message : answers.messages)
            if (message.find("[Bild-") != std::string::npos)
                told.push_back(message);
        ASSERT_EQ(told.size(), 1u);
        for (const std::string& name : names) {
            const size_t at = told[0].find(name + "]");
            EXPECT_NE(at, std::string::npos) << name << "\n" << told[0];
            EXPECT_EQ(told[0].find(name + "]", at + 1), std::string::npos) << name;
        }
        Quit();
    }
}

TEST_F(EditingRoad, APictureInFrontOfTextStaysInFrontAfterASave)
{
    Start(TRUE);
    CEditor* editor = FindChild<CEditor>(v);
    ASSERT_NE(nullptr, editor);
    // A picture put on the page after the text stands in front of it.
    placements = 1;
    answers.files.push_back(picture);
    Command(ID_INSERT_IMAGE);
    CImage* image = ShownPicture();
    ASSERT_NE(nullptr, image);
    ASSERT_GT(StackPlace(image), StackPlace(editor));
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());

    // Read again, the page stacks as it did: the text stays behind.
    Quit();
    Start(TRUE);
    editor = FindChild<CEditor>(v);
    image = ShownPicture();
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, image);
    EXPECT_GT(StackPlace(image), StackPlace(editor));
    // Nothing changed by reading it: no save question.
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_FALSE(v->GetCurrentPage()->HasUnsavedChanges());
}

TEST_F(EditingRoad, TheHtmlInsertsOfTheMenuMakeTheirElementAndOpenTheirDialogs)
{
    Start(TRUE);
    for (UINT nID : {ID_INSERT_STREAMING_MEDIA, ID_INSERT_JAVASCRIPT})
        EXPECT_TRUE(Enabled(nID)) << nID;

    // Insert > Streaming Media: placed where the author clicks, then saved.
    const int nBefore = v->GetCurrentPage()->GetCount(PageSlotTable::Questions);
    placements = 1;
    Command(ID_INSERT_STREAMING_MEDIA);
    EXPECT_EQ(nBefore + 1, v->GetCurrentPage()->GetCount(PageSlotTable::Questions));
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_TRUE(Save());
    CNavObjBase* book = v->GetCurrentBook();
    EXPECT_EQ(1, CountNamed(Records(v->GetPageStore(), book, v->GetShownPageIndex()), "WEBMEDIA"));

    // Insert > JavaScript: the wizard, and its New opens the object editor.
    bool bEditorShown = false;
    Expect(IDD_JAVASCRIPT_WIZARD, [&](CWnd* pWizard) {
        Expect(IDD_JAVASCRIPT_OBJECT, [&](CWnd*) {
            bEditorShown = true;
            return IDOK;
        });
        ClickButton(pWizard, 2167);
        return IDOK;
    });
    Command(ID_INSERT_JAVASCRIPT);
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    EXPECT_TRUE(bEditorShown);

    // A reader has neither.
    Quit();
    Start(FALSE);
    for (UINT nID : {ID_INSERT_STREAMING_MEDIA, ID_INSERT_JAVASCRIPT})
        EXPECT_FALSE(Enabled(nID)) << nID;
}

TEST_F(EditingRoad, AScoreFolderOutsideTheResultsFolderIsRefusedWhereItIsTyped)
{
    Start(TRUE);
    struct Case {
        const char* folder;
        bool accepted;
    };
    const Case cases[] = {{"/tmp/scores", false}, {"../elsewhere", false}, {"Scores/Week 1", true}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        answers.messages.clear();
        Expect(0, [&](CWnd* pSheet) {
            auto* sheet = static_cast<CCourseSettingsDlg*>(pSheet);
            sheet->SetActivePage(&sheet->m_tracking);
            sheet->m_tracking.SetDlgItemText(IDC_COURSE_SCORE_DIR, c.folder);
            sheet->PressButton(PSBTN_OK);
            // Refused, the sheet stays on the page with the folder: Cancel.
            if (!c.accepted) {
                EXPECT_EQ(sheet->GetActivePage(), &sheet->m_tracking);
                sheet->PressButton(PSBTN_CANCEL);
            }
            return c.accepted ? IDOK : IDCANCEL;
        });
        Command(ID_EDIT_COURSE_PROPERTIES);
        EXPECT_TRUE(AllAnswered()) << Unanswered();
        bool bTold = false;
        for (const std::string& m : answers.messages)
            bTold = bTold || m.rfind("The score directory " + std::string(c.folder) + " is not inside the results folder", 0) == 0;
        EXPECT_EQ(!c.accepted, bTold);
        if (c.accepted)
            EXPECT_EQ(std::string(c.folder), std::string(v->GetCourseSettings().m_strScoreDir.GetString()));
        else
            EXPECT_NE(std::string(c.folder), std::string(v->GetCourseSettings().m_strScoreDir.GetString()));
    }
}

TEST_F(EditingRoad, CtrlZTakesBackWhatWasTypedInOneRunAndMarksTheChange)
{
    Start(TRUE);
    CEditor* editor = FindChild<CEditor>(v);
    ASSERT_NE(nullptr, editor);
    const HWND hText = editor->GetSafeHwnd();
    editor->SetFocus();
    const std::string before = ShownText(hText);
    Type(hText, "A whole run of words");
    ASSERT_NE(before, ShownText(hText));
    EXPECT_TRUE(Doc()->IsModified());
    platform::SimulateKey(hText, 'Z', true, "", MK_CONTROL);
    platform::SimulateKey(hText, 'Z', false, "", MK_CONTROL);
    AfxPumpPendingMessages();
    EXPECT_EQ(before, ShownText(hText));
    // Every change still reaches the course after the first was told.
    Doc()->SetModifiedFlag(FALSE);
    Type(hText, "More");
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(EditingRoad, CtrlZPutsAPictureMovedWithTheMouseBack)
{
    Start(TRUE);
    placements = 1;
    answers.files.push_back(picture);
    Command(ID_INSERT_IMAGE);
    CImage* image = ShownPicture();
    ASSERT_NE(nullptr, image);
    CRect before;
    image->GetWindowRect(&before);
    v->ScreenToClient(&before);
    const HWND hImage = image->GetSafeHwnd();
    // A first press selects the picture, the next one drags it.
    platform::SimulateMouseButton(hImage, WM_LBUTTONDOWN, POINT{20, 20});
    platform::SimulateMouseButton(hImage, WM_LBUTTONUP, POINT{20, 20});
    AfxPumpPendingMessages();
    ASSERT_TRUE(image->m_bSelected);
    hand.Post([hImage] {
        platform::SimulateMouseMove(hImage, POINT{40, 35});
        platform::SimulateMouseMove(hImage, POINT{70, 60});
        platform::SimulateMouseButton(hImage, WM_LBUTTONUP, POINT{70, 60});
    });
    platform::SimulateMouseButton(hImage, WM_LBUTTONDOWN, POINT{20, 20});
    ASSERT_TRUE(PumpUntil([this] { return !hand.Pending(); }));
    AfxPumpPendingMessages();
    CRect moved;
    image->GetWindowRect(&moved);
    v->ScreenToClient(&moved);
    ASSERT_NE(before.TopLeft(), moved.TopLeft()) << "the drag did not move the picture";

    // Ctrl+Z, as the author presses it: the picture stands where it stood.
    v->SetFocus();
    platform::SimulateKey(v->GetSafeHwnd(), 'Z', true, "", MK_CONTROL);
    platform::SimulateKey(v->GetSafeHwnd(), 'Z', false, "", MK_CONTROL);
    AfxPumpPendingMessages();
    CRect back;
    image->GetWindowRect(&back);
    v->ScreenToClient(&back);
    EXPECT_EQ(before.TopLeft(), back.TopLeft());
    // And it is saved there.
    ASSERT_TRUE(Save());
    Quit();
    Start(TRUE);
    image = ShownPicture();
    ASSERT_NE(nullptr, image);
    CRect reread;
    image->GetWindowRect(&reread);
    v->ScreenToClient(&reread);
    EXPECT_EQ(before.TopLeft(), reread.TopLeft());
}

namespace {

// Drags an item of the contents onto another as the author does: presses on
// it, moves with the button held until the drag begins, then over the target
// (the dialog holds the mouse while it drags) and lets go there.
void DragOnto(CTocDlg* toc, HTREEITEM hMoved, HTREEITEM hTarget)
{
    CTreeCtrl& tree = toc->m_tree;
    auto centre = [&](HTREEITEM h) {
        tree.EnsureVisible(h);
        AfxPumpPendingMessages();
        CRect rc;
        tree.GetItemRect(h, &rc, TRUE);
        return rc.CenterPoint();
    };
    const CPoint from = centre(hMoved);
    platform::SimulateMouseButtonAt(tree.GetSafeHwnd(), WM_LBUTTONDOWN, from);
    platform::SimulateMouseMoveAt(tree.GetSafeHwnd(), CPoint(from.x + 4, from.y + 12), MK_LBUTTON);
    platform::SimulateMouseMoveAt(tree.GetSafeHwnd(), CPoint(from.x + 8, from.y + 24), MK_LBUTTON);
    AfxPumpPendingMessages();
    CPoint over = centre(hTarget);
    tree.ClientToScreen(&over);
    toc->ScreenToClient(&over);
    platform::SimulateMouseMoveAt(toc->GetSafeHwnd(), over, MK_LBUTTON);
    platform::SimulateMouseButtonAt(toc->GetSafeHwnd(), WM_LBUTTONUP, over);
}

// The jumps of the hot spots of every picture of a saved course: the book
// id each region's action names, and whether the action's stored check sum
// is its true one.
std::vector<std::pair<int, bool>> HotspotJumps(const std::string& path)
{
    std::vector<std::pair<int, bool>> jumps;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return jumps;
    for (const auto& [name, bytes] : CourseSubFiles(path)) {
        if (name.size() <= 3 || CString(name.substr(name.size() - 3).c_str()).CompareNoCase(".PG") != 0)
            continue;
        CPage page(nullptr, nullptr, CGuidValue(), name.c_str(), &store, 0);
        CPageBufferHolder buffer;
        if (!page.LoadPageFileToBuffer(buffer))
            continue;
        for (int at = 0; at < buffer.GetLength();) {
            CDataChunk record;
            int nTotal = 0;
            if (!record.LoadFromBlock(buffer.GetData() + at, buffer.GetLength() - at, &nTotal) || nTotal <= 0)
                break;
            at += nTotal;
            int nLength = 0;
            const void* pBlock = nullptr;
            if (!record.GetCharArray(IMAGE_VAR_HOTSPOTS, &nLength, &pBlock) || nLength < 12)
                continue;
            const auto* p = static_cast<const BYTE*>(pBlock);
            auto le = [&](int i) {
                int32_t n = 0;
                std::memcpy(&n, p + i, 4);
                return n;
            };
            for (int r = 0, region = 12; r < le(4) && region + 20 <= nLength; ++r) {
                const int nSize = le(region);
                const int nPoints = le(region + 4);
                const int nRecordAt = region + 20 + 8 * nPoints;
                if (nSize <= 0 || nPoints < 0 || nRecordAt > region + nSize)
                    break;
                CDataChunk action;
                int nBook = 0;
                if (action.LoadFromBlock(p + nRecordAt, le(nRecordAt - 4)) && action.GetInt(FA_VAR_BOOK_ID, nBook))
                    jumps.emplace_back(nBook, action.CheckCRC(FALSE, TRUE) != FALSE);
                region += nSize;
            }
        }
    }
    return jumps;
}

} // namespace

// The shipped sample's hot spot, which jumps to "Welcome" and stores no true
// check sum (as records made elsewhere often do): "Welcome" dragged in the
// contents onto "First Lesson", another book, and the course saved. The hot
// spot now names the lessons' book, with its true check sum, and the course
// check finds no jump to a page its book does not list.
TEST_F(EditingRoad, AHotSpotJumpFollowsItsPageToAnotherBookWhateverItsCheckSum)
{
    std::filesystem::remove(path);
    std::filesystem::copy_file(SAMPLE_COURSE_FILE, path);
    const std::vector<std::pair<int, bool>> before = HotspotJumps(path);
    Start(TRUE);
    CNavObjBase* first = v->GetCourse().GetAt(0);
    CNavObjBase* lessons = v->FindBookById(2);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, lessons);
    ASSERT_EQ("Welcome", std::string(first->GetPageName(0).GetString()));
    ASSERT_EQ("First Lesson", std::string(lessons->GetPageName(0).GetString()));
    ASSERT_EQ(before, (std::vector<std::pair<int, bool>>{{first->GetBookId(), false}}));
    const CGuidValue welcome = first->GetPageGuid(0);

    Expect(IDD_TOC, [&](CWnd* pWnd) {
        auto* toc = static_cast<CTocDlg*>(pWnd);
        HTREEITEM hMoved = toc->FindPageItem(first, 0);
        HTREEITEM hTarget = toc->FindPageItem(lessons, 0);
        if (hMoved && hTarget)
            DragOnto(toc, hMoved, hTarget);
        AfxPumpPendingMessages();
        return IDOK;
    });
    Command(ID_EDIT_TOC);
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    int nIndex = -1;
    for (int i = 0; i < lessons->GetPageCount(); ++i)
        if (lessons->GetPageGuid(i) == welcome)
            nIndex = i;
    ASSERT_GE(nIndex, 0) << "Welcome was not moved";
    ASSERT_TRUE(Save());
    running.reset();
    EXPECT_COURSE_WHOLE(path);
    EXPECT_EQ(HotspotJumps(path), (std::vector<std::pair<int, bool>>{{2, true}}));
}

// A page moved in the table of contents, by dragging it with the mouse or by
// Cut and Paste into another book, keeps every jump to it: after a save the
// sample's "Jump to the lessons" button, clicked by a reader, still leads to
// "First Lesson". A copy is a second page; the jump stays with the first.
TEST_F(EditingRoad, APageMovedInTheContentsKeepsEveryJumpToIt)
{
    enum class How { Drag, CutAndPaste, Copy };
    struct Row {
        const char* name;
        How how;
        int targetBook, targetIndex; // the page the moved one goes after
        int jumpBook, jumpIndex;     // where the button leads afterwards
        int lessonPages;             // pages of the lessons' book afterwards
    };
    const Row rows[] = {
        {"dragged below Summary", How::Drag, 2, 3, 2, 3, 4},
        {"cut and pasted into the first book", How::CutAndPaste, 1, 4, 1, 5, 3},
        {"copied below Summary", How::Copy, 2, 3, 2, 0, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        Start(TRUE);
        CNavObjBase* lessons = v->FindBookById(2);
        ASSERT_NE(nullptr, lessons);
        ASSERT_EQ("First Lesson", std::string(lessons->GetPageName(0).GetString()));
        const CGuidValue lessonGuid = lessons->GetPageGuid(0);

        Expect(IDD_TOC, [&](CWnd* pWnd) {
            auto* toc = static_cast<CTocDlg*>(pWnd);
            CTreeCtrl& tree = toc->m_tree;
            HTREEITEM hMoved = toc->FindPageItem(lessons, 0);
            HTREEITEM hTarget = toc->FindPageItem(v->FindBookById(row.targetBook), row.targetIndex);
            if (!hMoved || !hTarget)
                return IDCANCEL;
            tree.EnsureVisible(hTarget);
            tree.EnsureVisible(hMoved);
            AfxPumpPendingMessages();
            auto centre = [&](HTREEITEM h) {
                CRect rc;
                tree.GetItemRect(h, &rc, TRUE);
                return rc.CenterPoint();
            };
            auto click = [&](HTREEITEM h) {
                tree.EnsureVisible(h);
                AfxPumpPendingMessages();
                platform::SimulateMouseButtonAt(tree.GetSafeHwnd(), WM_LBUTTONDOWN, centre(h));
                platform::SimulateMouseButtonAt(tree.GetSafeHwnd(), WM_LBUTTONUP, centre(h));
                AfxPumpPendingMessages();
            };
            if (row.how == How::Drag) {
                DragOnto(toc, hMoved, hTarget);
            } else {
                click(hMoved);
                ClickButton(toc, row.how == How::Copy ? IDC_TOC_COPY : IDC_TOC_CUT);
                // The tree is made again after a cut: the target is found anew.
                click(toc->FindPageItem(v->FindBookById(row.targetBook), row.targetIndex));
                ClickButton(toc, IDC_TOC_PASTE);
            }
            AfxPumpPendingMessages();
            return IDCANCEL;
        });
        Command(ID_EDIT_TOC);
        EXPECT_TRUE(AllAnswered()) << Unanswered();
        ASSERT_EQ(row.lessonPages, v->FindBookById(2)->GetPageCount());
        ASSERT_TRUE(Save());
        running.reset();
        EXPECT_COURSE_WHOLE(path);

        // A reader opens the saved course and clicks the jump on "Welcome".
        Start(FALSE);
        ASSERT_EQ("Welcome", std::string(v->GetCurrentBook()->GetPageName(v->GetShownPageIndex()).GetString()));
        CFunctionButton* jump = nullptr;
        for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            if (auto* button = dynamic_cast<CFunctionButton*>(p); button && button->m_Action.m_nFunction == FA_JUMP)
                jump = button;
        ASSERT_NE(nullptr, jump);
        CRect rc;
        jump->GetClientRect(&rc);
        platform::SimulateMouseButton(jump->GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
        platform::SimulateMouseButton(jump->GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
        EXPECT_TRUE(PumpUntil([&] {
            return v->GetCurrentBook() && v->GetCurrentBook()->GetBookId() == row.jumpBook &&
                   v->GetShownPageIndex() == row.jumpIndex;
        })) << "shown: " << (v->GetCurrentBook() ? v->GetCurrentBook()->GetBookId() : -1) << " / "
            << v->GetShownPageIndex();
        EXPECT_EQ("First Lesson", std::string(v->GetCurrentBook()->GetPageName(v->GetShownPageIndex()).GetString()));
        EXPECT_TRUE(v->GetCurrentBook()->GetPageGuid(v->GetShownPageIndex()) == lessonGuid);
        EXPECT_FALSE(answers.Saw("Can't open"));
        running.reset();
        answers.messages.clear();
    }
}

// Insert > File with an interchange file that fails part way (cut off inside
// a page, a name the format does not know, a good page before a bad one)
// leaves the course as it was: the error is told, the book has the same
// pages, the same page is shown, the Insert commands work, and the saved
// course lists no page without its file. A good file chosen next in the
// same dialog brings its page alone.
TEST_F(EditingRoad, AnInterchangeFileThatFailsLeavesTheCourseAsItWas)
{
    const std::string folder = user.file("\xc3\x9c" "bungen");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    struct Row {
        const char* name;
        std::string text;
        const char* error;
    };
    const Row rows[] = {
        {"Abgeschnitten.kxf", "OBJECT:COURSE{OBJECT:BOOK{\nOBJECT:PAGE{PAGE_NAME=\"Cut Off\";\n", "Error 25:"},
        {"Unbekannt.kxf", "OBJECT:COURSE{OBJECT:BOOK{\nOBJECT:PAGE{NO_SUCH_NAME=1;};\n};};\n", "Error "},
        {"Halb.kxf",
         "OBJECT:COURSE{OBJECT:BOOK{\nOBJECT:PAGE{PAGE_NAME=\"Whole\";};\n"
         "OBJECT:PAGE{PAGE_NAME=\"Broken\";NO_SUCH_NAME=1;};\n};};\n",
         "Error "},
    };
    const std::string good = folder + "/Gut.kxf";
    std::ofstream(good) << "OBJECT:COURSE{OBJECT:BOOK{\nOBJECT:PAGE{PAGE_NAME=\"Good Page\";};\n};};\n";

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = folder + "/" + row.name;
        std::ofstream(file) << row.text;
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        Start(TRUE);
        CNavObjBase* book = v->GetCurrentBook();
        ASSERT_NE(nullptr, book);
        const int nPages = book->GetPageCount();
        const int nShown = v->GetShownPageIndex();
        const std::string shownName = book->GetPageName(nShown).GetString();
        ASSERT_FALSE(running->doc()->IsModified());
        answers.messages.clear();

        Expect(IDD_INTERCHANGE, [&](CWnd* pDlg) {
            answers.files.push_back(platform::ProgramPath(file).GetString());
            ClickButton(pDlg, IDC_INTERCHANGE_IMPORT);
            return IDCANCEL;
        });
        Command(ID_IMPORT_KXF);
        EXPECT_TRUE(AllAnswered()) << Unanswered();
        EXPECT_TRUE(answers.Saw(row.error));
        EXPECT_EQ(1u, answers.messages.size());
        ASSERT_EQ(book, v->GetCurrentBook());
        EXPECT_EQ(nPages, book->GetPageCount());
        EXPECT_TRUE(v->IsPageShown());
        EXPECT_EQ(nShown, v->GetShownPageIndex());
        EXPECT_EQ(shownName, std::string(book->GetPageName(v->GetShownPageIndex()).GetString()));
        EXPECT_FALSE(running->doc()->IsModified());
        EXPECT_TRUE(Enabled(ID_INSERT_IMAGE));
        EXPECT_TRUE(Enabled(ID_INSERT_BUTTON));

        // The failed file, then a good one, in the same dialog.
        Expect(IDD_INTERCHANGE, [&](CWnd* pDlg) {
            answers.files.push_back(platform::ProgramPath(file).GetString());
            ClickButton(pDlg, IDC_INTERCHANGE_IMPORT);
            answers.files.push_back(platform::ProgramPath(good).GetString());
            ClickButton(pDlg, IDC_INTERCHANGE_IMPORT);
            return IDOK;
        });
        Command(ID_IMPORT_KXF);
        EXPECT_TRUE(AllAnswered()) << Unanswered();
        ASSERT_EQ(nPages + 1, book->GetPageCount());
        EXPECT_EQ("Good Page", std::string(book->GetPageName(nPages).GetString()));
        ASSERT_TRUE(Save());
        running.reset();

        EXPECT_COURSE_WHOLE(path);
    }
}

// A page brought in from an interchange file names the book and the page
// its new entry gives it, whatever book id and GUID the file's page record
// carried: the course checker finds every page where its book lists it.
// (The page kept the file's identity while its entry got a new one.)
TEST_F(EditingRoad, AnImportedPageNamesTheEntryThatListsIt)
{
    const std::string folder = user.file("\xc3\x9c" "bernommen");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    const std::string file = folder + "/Seiten.kxf";
    std::ofstream(file) << "OBJECT:COURSE{OBJECT:BOOK{\n"
                           "OBJECT:PAGE{OBJECT:PAGEDATA{PAGE_NAME=\"Brought In\";?INT_206=424242;"
                           "?INT_207=1;?INT_208=2;?INT_209=3;?INT_210=4;};};\n"
                           "OBJECT:PAGE{PAGE_NAME=\"Values Only\";?INT_206=424242;"
                           "?INT_207=5;?INT_208=6;?INT_209=7;?INT_210=8;};\n"
                           "};};\n";
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    Start(TRUE);
    CNavObjBase* book = v->GetCurrentBook();
    ASSERT_NE(nullptr, book);
    const int nPages = book->GetPageCount();
    Expect(IDD_INTERCHANGE, [&](CWnd* pDlg) {
        answers.files.push_back(platform::ProgramPath(file).GetString());
        ClickButton(pDlg, IDC_INTERCHANGE_IMPORT);
        return IDOK;
    });
    Command(ID_IMPORT_KXF);
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    ASSERT_EQ(nPages + 2, book->GetPageCount());
    EXPECT_EQ("Brought In", std::string(book->GetPageName(nPages).GetString()));
    ASSERT_TRUE(Save());
    running.reset();

    EXPECT_COURSE_WHOLE(path);
}

// A button record of the page size checks: a button with its face text at
// the place.
CDataChunk PlacedButton(int x, int y, int cx, int cy, const char* pszFace)
{
    CDataChunk button = road::PlacedRecord("FCNBT", x, y, cx, cy);
    button.SetTypeId(100);
    button.SetInt(FA_VAR_CODE, FA_NEXT_PAGE);
    button.SetString(FB_VAR_FACE_TEXT, pszFace);
    button.UpdateCRC(TRUE);
    return button;
}

std::vector<unsigned char> StoredForm(std::vector<CDataChunk> records)
{
    CMemFile out;
    for (CDataChunk& r : records)
        r.WriteToFile(out);
    const auto* p = out.GetBufferPtr();
    return std::vector<unsigned char>(p, p + out.GetLength());
}

// Course Properties with a smaller page: the elements that reach beyond
// it go out of sight, and the author is told how many, on how many pages;
// they stay in the course and show again at the larger size. (They went
// out of sight without a word.)
TEST_F(EditingRoad, ASmallerPageSizeSaysHowManyElementsLieOutsideItAndKeepsThem)
{
    samplecourse::CourseSpec spec; // 800 x 600
    samplecourse::BookSpec book;
    book.name = "Seiten";
    book.pages = {{"Inside and out"}, {"Low"}, {"All inside"}};
    // The shown page (as the author has it) and pages in the store.
    book.pages[0].records = StoredForm({PlacedButton(100, 100, 120, 30, "Inside"),
                                        PlacedButton(700, 300, 80, 30, "Right of 640")});
    book.pages[1].records = StoredForm({PlacedButton(300, 470, 100, 30, "Below 480"),
                                        PlacedButton(10, 10, 50, 20, "Top")});
    book.pages[2].records = StoredForm({PlacedButton(520, 440, 120, 40, "To the corner")});
    spec.books = {book};
    ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
    Start(TRUE);
    ASSERT_EQ(v->GetShownPageIndex(), 0);

    struct Size {
        int nButton;
        UINT width, height;
        const char* told; // the message, or none
    };
    const Size sizes[] = {
        {IDC_COURSE_SIZE_640, 640, 480,
         "2 elements lie outside the page size of 640 x 480, on 2 pages.\nThey stay in the course out of sight: "
         "move them onto the page, or choose a larger size to see them again."},
        {IDC_COURSE_SIZE_800, 800, 600, nullptr},
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.width);
        answers.messages.clear();
        Expect(0, [&](CWnd* pSheet) {
            auto* sheet = static_cast<CCourseSettingsDlg*>(pSheet);
            sheet->m_main.CheckRadioButton(IDC_COURSE_SIZE_640, IDC_COURSE_SIZE_CUSTOM, size.nButton);
            ClickButton(&sheet->m_main, size.nButton);
            sheet->PressButton(PSBTN_OK);
            return IDOK;
        });
        Command(ID_EDIT_COURSE_PROPERTIES);
        EXPECT_TRUE(AllAnswered()) << Unanswered();
        EXPECT_EQ(v->GetCourseSettings().m_nWidth, size.width);
        EXPECT_EQ(v->GetCourseSettings().m_nHeight, size.height);
        if (size.told)
            EXPECT_EQ(answers.messages, std::vector<std::string>{size.told});
        else
            EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    }
    // Every button is still in the course.
    EXPECT_TRUE(Save());
    int nButtons = 0;
    for (const auto& [name, records] : road::PageRecords(path))
        for (size_t at = records.find("OBJECT:FCNBT"); at != std::string::npos; at = records.find("OBJECT:FCNBT", at + 1))
            ++nButtons;
    EXPECT_EQ(nButtons, 5);
}

// The Button Face page takes no size larger than the page (heights up to
// 640 were taken on a page 600 high), and a button that its new size takes
// past an edge of the page moves back onto it.
TEST_F(EditingRoad, AButtonFaceIsNoLargerThanThePageAndTheButtonStaysOnIt)
{
    Start(TRUE);
    CFunctionButton* button = ShownButton();
    ASSERT_NE(nullptr, button);
    // The sample's page is 800 x 600, and the window holds it as the
    // program fits it.
    ASSERT_EQ(v->GetCourseSettings().m_nWidth, 800u);
    ASSERT_EQ(v->GetCourseSettings().m_nHeight, 600u);
    static_cast<CMainFrame*>(v->GetParentFrame())->FitToPage();
    AfxPumpPendingMessages();
    ASSERT_EQ(v->GetClientRect().Size(), CSize(800, 600));
    const HWND hButton = button->GetSafeHwnd();
    std::vector<std::string> refused;
    Expect(0, [&](CWnd* pSheet) {
        auto* sheet = static_cast<CSheetFunctBtn*>(pSheet);
        CWnd* face = nullptr;
        for (int i = 0; i < sheet->GetPageCount() && !face; ++i) {
            sheet->SetActivePage(i);
            if (sheet->GetActivePage()->GetDlgItem(IDC_FUNCTBTN_HEIGHT))
                face = sheet->GetActivePage();
        }
        EXPECT_NE(face, nullptr);
        if (!face)
            return IDCANCEL;
        // Taller, then wider, than the page: refused, the sheet stays.
        for (const auto& [width, height] : std::vector<std::pair<const char*, const char*>>{{"100", "640"},
                                                                                           {"801", "100"}}) {
            answers.messages.clear();
            face->SetDlgItemText(IDC_FUNCTBTN_WIDTH, width);
            face->SetDlgItemText(IDC_FUNCTBTN_HEIGHT, height);
            sheet->PressButton(PSBTN_OK);
            refused.insert(refused.end(), answers.messages.begin(), answers.messages.end());
        }
        // As tall as the page.
        face->SetDlgItemText(IDC_FUNCTBTN_WIDTH, "150");
        face->SetDlgItemText(IDC_FUNCTBTN_HEIGHT, "600");
        sheet->PressButton(PSBTN_OK);
        return IDOK;
    });
    platform::SimulateMouseButton(v->GetSafeHwnd(), WM_LBUTTONDOWN, POINT{5, 5});
    platform::SimulateMouseButton(v->GetSafeHwnd(), WM_LBUTTONUP, POINT{5, 5});
    platform::SimulateMouseButton(hButton, WM_LBUTTONDOWN, POINT{10, 10});
    platform::SimulateMouseButton(hButton, WM_LBUTTONUP, POINT{10, 10});
    platform::SimulateMouseButton(hButton, WM_LBUTTONDBLCLK, POINT{10, 10});
    platform::SimulateMouseButton(hButton, WM_LBUTTONUP, POINT{10, 10});
    AfxPumpPendingMessages();
    EXPECT_TRUE(AllAnswered()) << Unanswered();
    EXPECT_EQ(refused, (std::vector<std::string>{"Please enter an integer between 10 and 600.",
                                                 "Please enter an integer between 10 and 800."}));
    CRect rc;
    button->GetWindowRect(&rc);
    v->ScreenToClient(&rc);
    EXPECT_EQ(rc.Size(), CSize(150, 600));
    EXPECT_EQ(rc.top, 0);
    EXPECT_GE(rc.left, 0);
    EXPECT_LE(rc.right, 800);
}

} // namespace
