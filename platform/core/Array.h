// CArray<TYPE, ARG_TYPE>: the framework's growable array.
// Growth: the first allocation holds exactly the size asked for; later, when
// a size beyond the capacity is needed, the capacity grows by the grow-by
// value, or when that is 0 (the default) by size / 8 limited to 4..1024,
// and at least to the size needed. New elements are value-initialised
// (zero for numbers and pointers). SetSize(0) frees the storage;
// RemoveAll keeps nothing either, as the framework does.
// Elements are moved, never copied bitwise. Indexes out of range throw
// std::out_of_range.
#pragma once

#include "platform/core/CollectionHelpers.h"
#include "platform/core/Object.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override { Free(); }
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    // Gives -1 for an empty array, so a loop from 0 up to and including this bound does not run.
    int GetUpperBound() const { return m_nSize - 1; }
    // Capacity and grow-by, for callers that keep to the growth rule.
    int GetAllocSize() const { return m_nMaxSize; }
    int GetGrowBy() const { return m_nGrowBy; }

    void SetSize(int nNewSize, int nGrowBy = -1);
    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(int nIndex) const { Check(nIndex); return m_pData[nIndex]; }
    TYPE& GetAt(int nIndex) { Check(nIndex); return m_pData[nIndex]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { Check(nIndex); m_pData[nIndex] = newElement; }
    TYPE& ElementAt(int nIndex) { Check(nIndex); return m_pData[nIndex]; }
    const TYPE& ElementAt(int nIndex) const { Check(nIndex); return m_pData[nIndex]; }
    // Null while there is no storage. A call that reallocates or frees the storage makes an
    // earlier pointer invalid.
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(int nIndex, ARG_TYPE newElement);
    int Add(ARG_TYPE newElement)
    {
        const int nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    int Append(const CArray& src);
    void Copy(const CArray& src);

    const TYPE& operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }

    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1);
    void RemoveAt(int nIndex, int nCount = 1);
    void InsertAt(int nStartIndex, CArray* pNewArray);

    void Serialize(CArchive& ar) override;

protected:
    // Has room for m_nMaxSize elements, of which only the first m_nSize are constructed. The rest
    // is raw memory, so places there must be constructed before anything is assigned to them.
    TYPE* m_pData = nullptr;
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0;

private:
    void Check(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            throw std::out_of_range("CArray index out of range");
    }
    // Returns raw memory without constructing elements. The alignment is passed here and in
    // Deallocate, because the two forms of new and delete have to match.
    static TYPE* Allocate(int n) { return static_cast<TYPE*>(::operator new(sizeof(TYPE) * static_cast<size_t>(n), std::align_val_t(alignof(TYPE)))); }
    static void Deallocate(TYPE* p) { ::operator delete(p, std::align_val_t(alignof(TYPE))); }
    void Free()
    {
        if (m_pData) {
            // Elements are destroyed before their memory goes. The grow-by value is left alone, so
            // it still applies when the array is filled again.
            std::destroy_n(m_pData, m_nSize);
            Deallocate(m_pData);
        }
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
    }
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy)
{
    if (nNewSize < 0)
        throw std::out_of_range("CArray negative size");
    // A negative value, the default, keeps the current setting; 0 returns to the automatic rule.
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;

    if (nNewSize == 0) {
        Free();
    } else if (m_pData == nullptr) {
        TYPE* p = Allocate(nNewSize);
        try {
            std::uninitialized_value_construct_n(p, nNewSize);
        } catch (...) {
            Deallocate(p);
            throw;
        }
        // Set only after construction has succeeded, so a throwing constructor leaves the array
        // empty and not half built.
        m_pData = p;
        m_nSize = m_nMaxSize = nNewSize;
    } else if (nNewSize <= m_nMaxSize) {
        // Within the capacity nothing moves: only the tail is constructed or destroyed, and
        // shrinking keeps the capacity.
        if (nNewSize > m_nSize)
            std::uninitialized_value_construct_n(m_pData + m_nSize, nNewSize - m_nSize);
        else if (nNewSize < m_nSize)
            std::destroy_n(m_pData + nNewSize, m_nSize - nNewSize);
        m_nSize = nNewSize;
    } else {
        int nGrow = m_nGrowBy;
        if (nGrow == 0) {
            // A full array of 100 grows by 12, so asking for 101 gives a capacity of 112. With 10
            // elements the step is raised from 1 to 4, and with 10000 it is cut from 1250 to 1024.
            nGrow = m_nSize / 8;
            nGrow = nGrow < 4 ? 4 : (nGrow > 1024 ? 1024 : nGrow);
        }
        const long long nWanted = static_cast<long long>(m_nMaxSize) + nGrow;
        const int nNewMax = nNewSize < nWanted ? static_cast<int>(nWanted) : nNewSize;
        TYPE* p = Allocate(nNewMax);
        // When this move throws, it has already destroyed what it built, so only the block is left
        // to free. The next stage must destroy the moved elements itself.
        try {
            std::uninitialized_move_n(m_pData, m_nSize, p);
        } catch (...) {
            Deallocate(p);
            throw;
        }
        try {
            std::uninitialized_value_construct_n(p + m_nSize, nNewSize - m_nSize);
        } catch (...) {
            std::destroy_n(p, m_nSize);
            Deallocate(p);
            throw;
        }
        // The old elements have been moved from but still need destroying. From here on nothing is
        // left to construct, so the members can switch to the new block.
        std::destroy_n(m_pData, m_nSize);
        Deallocate(m_pData);
        m_pData = p;
        m_nSize = nNewSize;
        m_nMaxSize = nNewMax;
    }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    if (m_nSize == m_nMaxSize)
        return;
    if (m_nSize == 0) {
        Free();
        return;
    }
    // The block is not shrunk in place: the elements move to a new one of exact size, so both
    // exist for a moment.
    TYPE* p = Allocate(m_nSize);
    try {
        std::uninitialized_move_n(m_pData, m_nSize, p);
    } catch (...) {
        Deallocate(p);
        throw;
    }
    std::destroy_n(m_pData, m_nSize);
    Deallocate(m_pData);
    m_pData = p;
    m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(int nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0)
        throw std::out_of_range("CArray index out of range");
    if (nIndex >= m_nSize) {
        TYPE value(newElement); // newElement may live in this array
        // May free the block that newElement refers to. An index beyond the end also fills the
        // gap: index 5 in an array of 3 makes the size 6, with value-initialised elements at 3 and
        // 4.
        SetSize(nIndex + 1, -1);
        m_pData[nIndex] = std::move(value);
    } else {
        m_pData[nIndex] = newElement;
    }
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    const int nOldSize = m_nSize;
    // Taken before SetSize, which changes src.m_nSize too when src is this array; the loop would
    // then run past the end.
    const int n = src.m_nSize;
    if (&src == this) {
        SetSize(nOldSize + n);
        for (int i = 0; i < n; ++i)
            m_pData[nOldSize + i] = m_pData[i];
    } else {
        SetSize(nOldSize + n);
        for (int i = 0; i < n; ++i)
            m_pData[nOldSize + i] = src.m_pData[i];
    }
    return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (&src == this)
        return;
    // Only the elements are taken over; this array keeps its own grow-by value, and any larger
    // capacity unless src is empty.
    SetSize(src.m_nSize);
    for (int i = 0; i < m_nSize; ++i)
        m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nIndex, ARG_TYPE newElement, int nCount)
{
    if (nIndex < 0 || nCount < 0)
        throw std::out_of_range("CArray index out of range");
    if (nCount == 0)
        return;
    TYPE value(newElement); // newElement may live in this array
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount, -1);
    } else {
        const int nOldSize = m_nSize;
        SetSize(m_nSize + nCount, -1);
        // Runs from the back because the ranges overlap. Inserting 2 at index 1 of A B C D moves D
        // to 5, C to 4 and B to 3; going forward, B would overwrite D.
        std::move_backward(m_pData + nIndex, m_pData + nOldSize, m_pData + nOldSize + nCount);
    }
    for (int i = 0; i < nCount; ++i)
        m_pData[nIndex + i] = value;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(int nIndex, int nCount)
{
    // Subtracting avoids the overflow that nIndex + nCount could cause.
    if (nIndex < 0 || nCount < 0 || nIndex > m_nSize - nCount)
        throw std::out_of_range("CArray index out of range");
    if (nCount == 0)
        return;
    // Removing 2 at index 1 of A B C D moves D to index 1 and destroys slots 2 and 3. The capacity
    // stays, even when no element is left.
    std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
    std::destroy_n(m_pData + m_nSize - nCount, nCount);
    m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nStartIndex, CArray* pNewArray)
{
    if (pNewArray == nullptr || nStartIndex < 0)
        throw std::out_of_range("CArray index out of range");
    if (pNewArray->GetSize() == 0)
        return;
    if (pNewArray == this) {
        // Inserting an array into itself: work from a copy.
        CArray copy;
        copy.Copy(*this);
        InsertAt(nStartIndex, &copy);
        return;
    }
    // Opens the whole gap with copies of the first element, and the loop then gives each place its
    // own value.
    InsertAt(nStartIndex, pNewArray->GetAt(0), pNewArray->GetSize());
    for (int i = 0; i < pNewArray->GetSize(); ++i)
        SetAt(nStartIndex + i, pNewArray->GetAt(i));
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_nSize));
        SerializeElements<TYPE>(ar, m_pData, m_nSize);
    } else {
        // The count comes from the file: grow while reading, so that a
        // damaged count ends at the end of the file rather than in a huge
        // allocation.
        const DWORD nCount = ar.ReadCount();
        // Sizes are signed ints, so a larger count cannot be represented.
        if (nCount > 0x7FFFFFFFu)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        SetSize(0);
        int nDone = 0;
        while (static_cast<DWORD>(nDone) < nCount) {
            // A count of 100000 is read as 65536 elements and then 34464.
            const int nStep = static_cast<int>(std::min<DWORD>(nCount - static_cast<DWORD>(nDone), 65536u));
            SetSize(nDone + nStep);
            SerializeElements<TYPE>(ar, m_pData + nDone, nStep);
            nDone += nStep;
        }
    }
}
