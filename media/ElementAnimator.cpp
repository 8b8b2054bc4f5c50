/*
 * Drives an element through its timed life as a state machine fed by two window timers. Start
 * records the home rectangle and begins the first phase, and OnTimer passes each tick to OnPhase
 * or OnMotion. OnPhase reads the delay, visible and pause flags to learn which wait has ended,
 * then shows, hides or launches the element. During a flight the phase timer is stopped, and the
 * end of the flight arms it again for the phase whose flag is set. SetWindow must come before
 * Start, and in Writer mode neither Start nor OnTimer does anything.
 */
#include "media/ElementAnimator.h"

#include "media/AnimationTarget.h"
#include "media/PresentationMode.h"
#include "platform/core/File.h"
#include "store/DataChunk.h"
#include "store/model/PageElement.h"

#include <algorithm>
#include <cstring>

void CElementAnimator::SetWindow(CAnimationTarget* pTarget)
{
    if (pTarget)
        m_pWindow = pTarget;
}

// Direction 1 writes the settings to the chunk, any other value reads them. Each row ties a record
// id to a reference to its member, so one loop serves both ways.
void CElementAnimator::UpdateDataChunk(int nDirection, CDataChunk* pChunk)
{
    if (!pChunk)
        return;
    struct Field {
        int nId;
        int& value;
    } fields[] = {{DC_ANIMATE_START_DELAY, m_nStartDelay}, {DC_ANIMATE_VISIBLE_TIME, m_nVisibleTime},
                  {DC_ANIMATE_REPEAT_PAUSE, m_nRepeatPause}, {DC_ANIMATE_ENTRY, m_nEntryMotion},
                  {DC_ANIMATE_EXIT, m_nExitMotion},         {DC_ANIMATE_STEP, m_nStep},
                  {DC_ANIMATE_TICK, m_nTickInterval}};
    for (Field& f : fields) {
        if (nDirection == 1)
            pChunk->SetInt(f.nId, f.value);
        else
            pChunk->GetInt(f.nId, f.value);
    }
    // The step is a distance in pixels from the file: held like a size, so
    // that whole steps away from home stay inside an int.
    if (nDirection != 1)
        m_nStep = HeldElementSize(m_nStep);
}

int CElementAnimator::IsShownAtStart(int) const
{
    // In Writer mode the schedule never runs, so an element with a start
    // delay has to show like any other or the author could not reach it.
    return (!m_pWindow || m_nStartDelay <= 0 || IsPresentationWriterMode()) ? 1 : 0;
}

// Setting a timer under the same id replaces the running one, so this also changes the period.
// Negative times become 0, because -1 cast to UINT would ask for 4294967295 ms.
void CElementAnimator::SetPhaseTimer(int nMilliseconds)
{
    m_nPhaseTimer = m_pWindow->SetTimer(ANIMATOR_PHASE_TIMER, static_cast<UINT>(std::max(nMilliseconds, 0)));
}

void CElementAnimator::KillPhaseTimer()
{
    m_pWindow->KillTimer(ANIMATOR_PHASE_TIMER);
    m_nPhaseTimer = 0;
}

void CElementAnimator::StartMotion()
{
    m_nMotionTimer = m_pWindow->SetTimer(ANIMATOR_MOTION_TIMER, static_cast<UINT>(std::max(m_nTickInterval, 1)));
}

void CElementAnimator::KillMotion()
{
    m_pWindow->KillTimer(ANIMATOR_MOTION_TIMER);
    m_nMotionTimer = 0;
}

void CElementAnimator::MoveHome()
{
    m_pWindow->MoveTo(m_rcHome);
}

void CElementAnimator::MoveBy(int dx, int dy)
{
    CRect rc = m_pWindow->GetRectInParent();
    rc.OffsetRect(dx, dy);
    m_pWindow->MoveTo(rc);
}

void CElementAnimator::Start()
{
    if (!m_pWindow || IsPresentationWriterMode())
        return;
    // Home is where the element stands at this moment, and every flight is computed from it, so
    // Start needs the element in its resting place.
    m_rcHome = m_pWindow->GetRectInParent();
    // Folds 0 and all negative values into -1, the mark for no time limit that OnPhase compares
    // with.
    if (m_nVisibleTime <= 0)
        m_nVisibleTime = -1;
    m_bEntryEnabled = m_bEntryMoving = HasEntry();
    if (HasExit()) {
        m_bExitEnabled = 1;
        // While this flag is 0, OnMotion follows the exit path. PrepareEntry sets it again for an
        // entry.
        m_bEntryMoving = 0;
    } else {
        m_bExitEnabled = 0;
    }
    if (m_nStartDelay > 0) {
        m_bDelayPhase = 1;
        SetPhaseTimer(m_nStartDelay);
    } else if (m_nVisibleTime > 0) {
        if (HasEntry()) {
            // The entry is left to OnPhase: a delay phase of 1 ms ends at the first tick, and its
            // branch places, shows and launches the element. Until then it stays hidden, so that
            // it is not seen at home first.
            m_pWindow->Show(FALSE);
            m_bDelayPhase = 1;
            m_bEntryMoving = 1;
            SetPhaseTimer(1);
        } else {
            m_pWindow->Show(TRUE);
            m_bVisiblePhase = 1;
            SetPhaseTimer(m_nVisibleTime);
        }
    } else {
        if (HasEntry()) {
            m_bDelayPhase = 1;
            SetPhaseTimer(1);
            // Wait beyond the edge, not at home: the first tick can come
            // late (a page transition holds the queue) and the element
            // would stand in its place before it flies in.
            PrepareEntry();
            m_bEntryMoving = 1;
        }
        m_pWindow->Show(TRUE);
    }
}

void CElementAnimator::OnTimer(UINT_PTR nTimer)
{
    if (!m_pWindow || IsPresentationWriterMode())
        return;
    if (nTimer == ANIMATOR_PHASE_TIMER)
        OnPhase();
    else if (nTimer == ANIMATOR_MOTION_TIMER)
        OnMotion();
}

// A call means that the wait named by the set flag is over. Each branch clears the flags before it
// sets the next one. With a delay of 500, a visible time of 2000, a pause of 1000 and no flights,
// the timer runs 500, 2000, 1000 and then 500 ms again.
void CElementAnimator::OnPhase()
{
    if (m_bPausePhase) {
        ClearPhases();
        if (m_nStartDelay > 0) {
            m_bDelayPhase = 1;
            m_pWindow->Show(FALSE);
            MoveHome();
            SetPhaseTimer(m_nStartDelay);
            return;
        }
        if (m_nVisibleTime > 0) {
            m_bVisiblePhase = 1;
            m_pWindow->Show(TRUE);
            if (HasEntry()) {
                m_bEntryMoving = 1;
                // The visible time must not run during the flight. EndEntry starts it once the
                // element is home.
                KillPhaseTimer();
                PrepareEntry();
                StartMotion();
            } else {
                SetPhaseTimer(m_nVisibleTime);
            }
            return;
        }
        if (m_nVisibleTime == -1)
            MoveHome();
        KillPhaseTimer();
        return;
    }
    if (m_bVisiblePhase) {
        ClearPhases();
        if (m_nRepeatPause >= 0) {
            // Set before the flight out, so that the end of the exit in OnMotion knows a pause has
            // to follow.
            m_bPausePhase = 1;
            if (HasExit()) {
                KillPhaseTimer();
                StartMotion();
            } else {
                SetPhaseTimer(m_nRepeatPause);
            }
            return;
        }
        // A negative pause means no repeat: no flag is left set, so no further phase follows.
        if (HasExit())
            StartMotion();
        else
            m_pWindow->Show(FALSE);
        KillPhaseTimer();
        return;
    }
    if (m_bDelayPhase) {
        ClearPhases();
        if (m_nVisibleTime > 0) {
            m_bVisiblePhase = 1;
            if (HasEntry()) {
                m_bEntryMoving = 1;
                KillPhaseTimer();
                // Moved before it is shown, or it would appear at home and then jump to the edge.
                PrepareEntry();
                m_pWindow->Show(TRUE);
                StartMotion();
            } else {
                m_pWindow->Show(TRUE);
                SetPhaseTimer(m_nVisibleTime);
            }
            return;
        }
        if (m_nRepeatPause >= 0) {
            m_pWindow->Show(TRUE);
            m_bPausePhase = 1;
            SetPhaseTimer(m_nRepeatPause);
            return;
        }
        // Flies in and stays. No phase flag is set, so EndEntry arms no timer.
        if (m_nVisibleTime == -1 && HasEntry()) {
            m_bEntryMoving = 1;
            KillPhaseTimer();
            PrepareEntry();
            m_pWindow->Show(TRUE);
            StartMotion();
            return;
        }
        m_pWindow->Show(TRUE);
    }
    KillPhaseTimer();
}

// Clears the entry flag so that the next motion takes the exit path, then starts the wait that was
// held back during the flight.
void CElementAnimator::EndEntry()
{
    m_bEntryMoving = 0;
    KillMotion();
    if (m_bPausePhase)
        SetPhaseTimer(m_nRepeatPause);
    if (m_bVisiblePhase)
        SetPhaseTimer(m_nVisibleTime);
    if (m_bDelayPhase)
        SetPhaseTimer(m_nStartDelay);
}

// Moves the element one step per tick. An entry counts down the distances set by
// ComputeEntryStart, while an exit has no counter and runs until the window lies beyond the
// parent's edges.
void CElementAnimator::OnMotion()
{
    const CRect rc = m_pWindow->GetRectInParent();
    const CRect parent = m_pWindow->GetParentRect();
    const int path = m_bEntryMoving ? m_nEntryMotion : m_nExitMotion;
    if (path < 1 || path > 8) {
        KillMotion();
        return;
    }
    const int s = m_nStep;
    if (m_bEntryMoving) {
        if (path <= 4) {
            int& remain = (path <= 2) ? m_nRemainX : m_nRemainY;
            const int sign = (path == 1 || path == 3) ? 1 : -1;
            if (remain < 0)
                return;
            // The last step is cut to what remains, so the element lands exactly on home: 12
            // pixels at step 5 go as 5, 5 and 2.
            const int move = remain <= s ? remain : s;
            remain = remain <= s ? 0 : remain - s;
            if (path <= 2)
                MoveBy(sign * move, 0);
            else
                MoveBy(0, sign * move);
            if (remain == 0)
                EndEntry();
            return;
        }
        // Diagonals: 5 down-right, 6 up-left, 7 up-right, 8 down-left.
        const int sx = (path == 5 || path == 7) ? 1 : -1;
        const int sy = (path == 5 || path == 8) ? 1 : -1;
        if (m_nRemainX < 0 && m_nRemainY < 0)
            return;
        // ComputeEntryStart gives both axes the same whole number of steps, so they finish
        // together. With 15 pixels to go at step 5, two ticks take this branch, and the third
        // falls through, brings both to 0 and ends the entry.
        if (m_nRemainX > s && m_nRemainY > s) {
            MoveBy(sx * s, sy * s);
            m_nRemainX -= s;
            m_nRemainY -= s;
            return;
        }
        const int my = m_nRemainY <= s ? m_nRemainY : s;
        m_nRemainY = m_nRemainY <= s ? 0 : m_nRemainY - s;
        MoveBy(0, sy * my);
        const int mx = m_nRemainX <= s ? m_nRemainX : s;
        m_nRemainX = m_nRemainX <= s ? 0 : m_nRemainX - s;
        MoveBy(sx * mx, 0);
        if (m_nRemainX <= s && m_nRemainY <= s)
            EndEntry();
        return;
    }

    // Exit: 1 left, 2 right, 3 up, 4 down, 5 up-left, 6 down-right,
    // 7 down-left, 8 up-right, until beyond the parent's edges.
    const BOOL beyondLeft = rc.right <= parent.left, beyondRight = rc.left >= parent.right;
    const BOOL beyondTop = rc.bottom <= parent.top, beyondBottom = rc.top >= parent.bottom;
    BOOL bDone = FALSE;
    int dx = 0, dy = 0;
    switch (path) {
    case 1: bDone = beyondLeft; dx = -s; break;
    case 2: bDone = beyondRight; dx = s; break;
    case 3: bDone = beyondTop; dy = -s; break;
    case 4: bDone = beyondBottom; dy = s; break;
    case 5: bDone = beyondTop && beyondLeft; dx = -s; dy = -s; break;
    case 6: bDone = beyondBottom && beyondRight; dx = s; dy = s; break;
    case 7: bDone = beyondBottom && beyondLeft; dx = -s; dy = s; break;
    default: bDone = beyondTop && beyondRight; dx = s; dy = -s; break;
    }
    // The test looks at the position before this tick's step. Going left at step 5 with the
    // parent's edge at 0, a right side at 12 moves to 7, 2 and -3, and the fourth tick ends the
    // flight.
    if (!bDone) {
        MoveBy(dx, dy);
        return;
    }
    KillMotion();
    // Hidden first, so that the jump back home is not seen.
    m_pWindow->Show(FALSE);
    MoveHome();
    if (HasEntry()) {
        // An element with an entry waits at its entry start for the next round.
        PrepareEntry();
        m_pWindow->Show(TRUE);
    }
    if (m_bDelayPhase)
        SetPhaseTimer(m_nStartDelay);
    if (m_bVisiblePhase) {
        m_pWindow->Show(TRUE);
        SetPhaseTimer(m_nVisibleTime);
    }
    // The pause counts from the end of the flight out, not from its beginning.
    if (m_bPausePhase)
        SetPhaseTimer(m_nRepeatPause);
}

// Puts the element at its entry start and, through ComputeEntryStart, sets the distances OnMotion
// counts down. No timer is started here: the flight begins with StartMotion.
void CElementAnimator::PrepareEntry()
{
    m_bEntryEnabled = m_bEntryMoving = m_nEntryMotion != 0;
    if (m_pWindow)
        m_pWindow->MoveTo(ComputeEntryStart());
    m_bExitEnabled = HasExit();
}

CRect CElementAnimator::ComputeEntryStart()
{
    if (!m_pWindow)
        return m_rcHome;
    // Start returns early in Writer mode without recording a home, so the present place is used.
    if (IsPresentationWriterMode())
        m_rcHome = m_pWindow->GetRectInParent();
    const CRect parent = m_pWindow->GetParentRect();
    const int pw = parent.Width(), ph = parent.Height();
    const CRect& home = m_rcHome;
    const int w = home.Width(), h = home.Height();
    // At least 1, or the diagonal search below would never leave home.
    const int s = std::max(m_nStep, 1);
    int x = home.left, y = home.top;
    switch (m_nEntryMotion) {
    // Straight paths start just outside one edge. With home.left 100 and w 40, path 1 starts at
    // -40 with 140 to go. In a parent 640 wide, path 2 starts at 640 with 540 to go.
    case 1: x = -w; m_nRemainX = home.left + w; break;
    case 2: x = pw; m_nRemainX = pw - home.left; break;
    case 3: y = -h; m_nRemainY = home.top + h; break;
    case 4: y = ph; m_nRemainY = ph - home.top; break;
    case 5: case 6: case 7: case 8: {
        // Whole diagonal steps away from home until the window lies beyond
        // the parent's edge on at least one axis.
        const int sx = (m_nEntryMotion == 5 || m_nEntryMotion == 7) ? -1 : 1;
        // These signs point away from home, the reverse of those OnMotion uses to fly in.
        const int sy = (m_nEntryMotion == 5 || m_nEntryMotion == 8) ? -1 : 1;
        int k = 0;
        for (;; ++k) {
            const CRect r(home.left + sx * k * s, home.top + sy * k * s, home.right + sx * k * s,
                          home.bottom + sy * k * s);
            const BOOL outX = sx < 0 ? r.right <= 0 : r.left >= pw;
            const BOOL outY = sy < 0 ? r.bottom <= 0 : r.top >= ph;
            // Path 5 with home (30, 100, 50, 120) and step 5 stops at k = 10, where the right side
            // reaches 0. The start is then (-20, 50), with 50 to go on both axes. The limit on k
            // ends a search that meets no edge.
            if (outX || outY || k > 100000)
                break;
        }
        x = home.left + sx * k * s;
        y = home.top + sy * k * s;
        m_nRemainX = m_nRemainY = k * s;
        break;
    }
    default: break;
    }
    return CRect(x, y, x + w, y + h);
}

void CElementAnimator::WriteAnimationScript(CFile& file) const
{
    // A route of four numbers is a straight line: "0,0,100,50" in 10 steps stands at 50,25 in
    // frame 5, and frames 0 to 10 give 11 positions. A longer route is a list of points visited in
    // turn. initAnimation has to run before an animatedObject is made, because the constructor
    // stores the object in animatedObjects, which is null until then.
    static const char* const kLines[] = {
        "var animatedObjects = null;",
        "var layerObj = \"document\";",
        "var styleObj = \"\";",
        "var isNS = false;",
        "function animatedObject(elementName, speed, steps, endRoutines, route)",
        "{",
        "  this.elementName = elementName;",
        "  this.speed = speed;",
        "  this.steps = steps;",
        "  this.frame = 0;",
        "  this.route = route.split(\",\");",
        "  this.endRoutines = endRoutines;",
        "  this.setRoute = setRouteObject;",
        "  this.moveTo = moveToObject;",
        "  this.moveIntoPlace = MoveIntoPlace;",
        "  animatedObjects[elementName] = this;",
        "}",
        "function setRouteObject(route) ",
        "{",
        "  this.route = route.split(\",\");",
        "  this.frame = 0;",
        "}",
        "function moveToObject(left, top)",
        "{",
        "  if (isNS || this.elementName.substring(0, 3) == 'com') {",
        "    left -= 4;",
        "    top -= 4;",
        "  }",
        "  eval(layerObj + '[\"' + this.elementName + '\"]' + styleObj + '.top = ' + top);",
        "  eval(layerObj + '[\"' + this.elementName + '\"]' + styleObj + '.left = ' + left);",
        "}",
        "function MoveIntoPlace()",
        "{",
        "  var r = this.route;",
        "  if (r.length > 4) {",
        "    if (this.frame * 2 + 1 < r.length) {",
        "      this.moveTo(parseInt(r[this.frame * 2]), parseInt(r[this.frame * 2 + 1]));",
        "      this.frame++;",
        "      setTimeout('animatedObjects[\"' + this.elementName + '\"].moveIntoPlace()', this.speed);",
        "      return;",
        "    }",
        "  } else if (r.length == 4) {",
        "    if (this.frame <= this.steps) {",
        "      var x1 = parseInt(r[0]), y1 = parseInt(r[1]), x2 = parseInt(r[2]), y2 = parseInt(r[3]);",
        "      var f = this.steps > 0 ? this.frame / this.steps : 1;",
        "      this.moveTo(Math.round(x1 + (x2 - x1) * f), Math.round(y1 + (y2 - y1) * f));",
        "      this.frame++;",
        "      setTimeout('animatedObjects[\"' + this.elementName + '\"].moveIntoPlace()', this.speed);",
        "      return;",
        "    }",
        "  }",
        "  eval(this.endRoutines);",
        "  this.frame = 0;",
        "}",
        "function initAnimation() ",
        "{",
        "  if (document.all) {",
        "    layerObj = \"document.all\";",
        "    styleObj = \".style\";",
        "  } else {",
        "    layerObj = \"document\";",
        "    styleObj = \"\";",
        "  }",
        "  animatedObjects = new Object();",
        "}",
        "isNS = (navigator.appName == \"Netscape\");",
    };
    for (const char* line : kLines) {
        file.Write(line, static_cast<UINT>(strlen(line)));
        file.Write("\r\n", 2);
    }
}
