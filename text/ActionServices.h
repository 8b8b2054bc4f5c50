// What function actions ask of the code that owns the media players and the
// modal text and picture windows. The application installs the real
// services at start-up; without them each medium is reported as not
// available (and the action fails), never played silently as if it worked.
#pragma once

#include "platform/core/String.h"
#include "text/ActionPlayer.h"

#include <functional>
#include <memory>
#include <vector>

class CMemoryBuffer;
class CPageHost;

// A question element of the shown page as the Answer page lists it: its id
// text, name and type name, and each answer's display text and value text.
struct ActionQuestion {
    struct Answer {
        CString strDisplay;
        CString strValue;
    };
    CString strId;
    CString strName;
    CString strTypeName;
    std::vector<Answer> answers;
};

struct ActionServices {
    // A new player of the kind, or null when there is none.
    std::function<std::unique_ptr<CActionPlayer>(ActionPlayerKind kind, const ActionPlayerContext& context)>
        createPlayer;
    // TRUE when the program can play wave sounds (the wave-out device).
    std::function<BOOL()> hasWaveOutDevice;
    // TRUE while the MIDI sequencer is open anywhere in the program.
    std::function<BOOL()> isMidiSequencerOpen;
    // The modal Audio Playback dialog for a file; FALSE when not shown.
    std::function<BOOL(const CString& strFile, const ActionPlayerContext& context)> playAudioWithControls;
    // The modal Image Viewer for a file; FALSE when not shown.
    std::function<BOOL(const CString& strFile, CPmtStore* pStore)> showImage;
    // The modal Extended Text window with the rich text; FALSE when not shown.
    std::function<BOOL(const CMemoryBuffer& text)> showExtendedText;
    // Marks the view's course changed (after an author moved an element).
    std::function<void(CPageHost* pView)> markModified;
    // The question elements of the page the view shows, in page order.
    std::function<std::vector<ActionQuestion>(CPageHost* pView)> pageQuestions;
};

// The installed services (empty members where none is installed).
const ActionServices& GetActionServices();

// Installs services for its own lifetime and puts the previous ones back
// when it goes out of scope.
class ActionServicesInstaller {
public:
    explicit ActionServicesInstaller(ActionServices services);
    ~ActionServicesInstaller();
    ActionServicesInstaller(const ActionServicesInstaller&) = delete;
    ActionServicesInstaller& operator=(const ActionServicesInstaller&) = delete;

private:
    ActionServices m_previous;
};
