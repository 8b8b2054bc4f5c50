// Free helpers of the collection templates (CArray, CList, CMap), named as
// the framework names them. A class used as an element can provide its own
// SerializeElements (an overload or a specialisation declared before use).
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/NotSupportedException.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <type_traits>

class CObject;

template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, int nCount)
{
    // Numbers one by one, little-endian; strings in the archive's string
    // form; object pointers with class information. Other element types
    // must bring their own SerializeElements.
    if constexpr (std::is_enum_v<TYPE>) {
        for (int i = 0; i < nCount; ++i) {
            std::underlying_type_t<TYPE> v{};
            if (ar.IsStoring()) {
                v = static_cast<std::underlying_type_t<TYPE>>(pElements[i]);
                ar << v;
            } else {
                ar >> v;
                pElements[i] = static_cast<TYPE>(v);
            }
        }
    } else if constexpr (std::is_same_v<TYPE, CString> || (std::is_arithmetic_v<TYPE> && !std::is_same_v<TYPE, bool>)) {
        for (int i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    } else if constexpr (std::is_pointer_v<TYPE> && std::is_base_of_v<CObject, std::remove_pointer_t<TYPE>>) {
        for (int i = 0; i < nCount; ++i) {
            if (ar.IsStoring()) {
                ar.WriteObject(pElements[i]);
            } else {
                CObject* p = ar.ReadObject(nullptr);
                pElements[i] = static_cast<TYPE>(p);
            }
        }
    } else {
        (void)ar;
        (void)pElements;
        (void)nCount;
        AfxThrowNotSupportedException();
    }
}

template <class TYPE, class ARG_TYPE>
BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// Hash of a map key: strings by their bytes, numbers and pointers by value.
template <class ARG_KEY>
UINT HashKey(ARG_KEY key)
{
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (std::is_same_v<K, CString>) {
        return HashKey<LPCTSTR>(key.GetString());
    } else if constexpr (std::is_same_v<K, const char*> || std::is_same_v<K, char*>) {
        UINT nHash = 0;
        if (key)
            for (const char* p = key; *p; ++p)
                nHash = (nHash << 5) + nHash + static_cast<unsigned char>(*p);
        return nHash;
    } else if constexpr (std::is_pointer_v<K>) {
        return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
    } else {
        return static_cast<UINT>(static_cast<ULONGLONG>(key) >> 4);
    }
}
