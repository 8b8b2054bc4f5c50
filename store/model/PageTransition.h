// CPageTransition: the transition with which a page comes onto the screen.
// The page keeps one and lowers its play count; the effect itself is drawn
// by the host (CPageHost::RunTransition), so the model needs no drawing.
// The media folder may register a richer kind with the element factory.
#pragma once

class CPageTransition {
public:
    CPageTransition() = default;
    virtual ~CPageTransition() = default;
    CPageTransition(const CPageTransition&) = default;
    CPageTransition& operator=(const CPageTransition&) = default;

    virtual void SetPlayCount(int nCount) { m_nPlayCount = nCount; }
    int GetPlayCount() const { return m_nPlayCount; }
    // Called by the host after a run: the count goes down to 0.
    void CountDown()
    {
        if (m_nPlayCount > 0)
            --m_nPlayCount;
    }

private:
    int m_nPlayCount = 1;
};
