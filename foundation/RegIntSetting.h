// One integer setting bound to a section and an entry of the application's
// profile; see CRegSetting for when the profile is touched.
#pragma once

#include "foundation/RegSetting.h"

class CRegIntSetting : public CRegSetting<CRegIntSetting, int> {
public:
    CRegIntSetting();
    CRegIntSetting(int nDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags);
    virtual ~CRegIntSetting();

    CRegIntSetting& operator=(int nValue) { return SetValue(nValue); }
    operator int() const { return m_value; }

private:
    friend class CRegSetting<CRegIntSetting, int>;
    // A missing entry keeps the current value.
    int ReadValue() const;
    void WriteValue() const;
};
