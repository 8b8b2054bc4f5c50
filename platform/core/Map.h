// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: the framework's hash map.
// The hash table has 17 buckets unless InitHashTable chose another size
// (before the first insertion); it never rehashes. Iteration
// (GetStartPosition / GetNextAssoc) walks the buckets in order and each
// bucket from its most recent entry, so the order is deterministic for a
// given sequence of insertions.
#pragma once

#include "platform/core/CollectionHelpers.h"
#include "platform/core/Object.h"
#include "platform/core/Position.h"

#include <utility>
#include <vector>

// Stores key and value pairs in heap nodes chained from a vector of bucket heads, a key's bucket
// being its hash modulo the table size. GetAssocAt does the search for Lookup and operator[]; new
// nodes are made in operator[], and SetAt and loading go through it. RemoveKey and RemoveAll
// unlink and delete nodes and keep m_nCount in step. The table may not be allocated yet, so the
// methods that read it have to accept an empty vector. Where VALUE is a pointer, what it points to
// is not deleted with the node.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        // Kept so that a search can pass over most other keys without comparing them, and so that
        // GetNextAssoc can find the node's bucket without hashing again.
        UINT nHashValue; // unreduced hash of the key
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(int nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CMap() override { RemoveAll(); }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Leaves rValue as it was when the key is missing, and unlike operator[] inserts nothing.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        UINT nHash;
        CAssoc* pAssoc = GetAssocAt(key, nHash);
        if (pAssoc == nullptr)
            return FALSE;
        rValue = pAssoc->value;
        return TRUE;
    }
    // The value for key, inserted (value-initialised) when missing.
    VALUE& operator[](ARG_KEY key);
    // An existing key keeps its node, so replacing its value does not change its place in the
    // iteration.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    // The marker stands for "not begun"; GetNextAssoc looks for the first entry when it is handed
    // this value.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

    void Serialize(CArchive& ar) override;

protected:
    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const;

    std::vector<CAssoc*> m_pHashTable; // empty until the first insertion
    UINT m_nHashTableSize = 17;
    int m_nCount = 0;
    int m_nBlockSize;
};

// A map that holds entries, or a size of 0, leaves the table unchanged without a report. Nodes are
// placed by the modulo of the size, so changing it under existing entries would make them
// unfindable.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow)
{
    // Only an empty map can change its table.
    if (m_nCount != 0 || nHashSize == 0)
        return;
    // Without bAllocNow the vector stays empty and operator[] allocates it at the new size.
    m_pHashTable.clear();
    if (bAllocNow)
        m_pHashTable.assign(nHashSize, nullptr);
    m_nHashTableSize = nHashSize;
}

// The table is given up but m_nHashTableSize stays, so later insertions use the same number of
// buckets.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    for (CAssoc*& pHead : m_pHashTable) {
        for (CAssoc* p = pHead; p != nullptr;) {
            // Read before the delete, since the node's link is gone afterwards.
            CAssoc* pNext = p->pNext;
            delete p;
            p = pNext;
        }
        pHead = nullptr;
    }
    m_pHashTable.clear();
    m_nCount = 0;
}

// Sets nHash even when nothing is found, because operator[] needs it to place the new node. With
// 17 buckets a hash of 40 is searched for in bucket 6 (40 % 17).
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetAssocAt(ARG_KEY key, UINT& nHash) const
{
    nHash = HashKey<ARG_KEY>(key);
    if (m_pHashTable.empty())
        return nullptr;
    for (CAssoc* p = m_pHashTable[nHash % m_nHashTableSize]; p != nullptr; p = p->pNext)
        if (p->nHashValue == nHash && CompareElements(&p->key, &key))
            return p;
    return nullptr;
}

// The reference stays good while other keys are added, as nodes do not move; it ends when its key
// is removed or the map is emptied.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key)
{
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (pAssoc == nullptr) {
        if (m_pHashTable.empty())
            m_pHashTable.assign(m_nHashTableSize, nullptr);
        pAssoc = new CAssoc{nullptr, nHash, KEY(key), VALUE()};
        const UINT nBucket = nHash % m_nHashTableSize;
        // The new node goes in at the head of its chain, which gives the newest-first order within
        // a bucket.
        pAssoc->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = pAssoc;
        ++m_nCount;
    }
    return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (m_pHashTable.empty())
        return FALSE;
    const UINT nHash = HashKey<ARG_KEY>(key);
    // ppPrev points at the link that leads to p, be it the bucket head or a node's pNext, so
    // unlinking the first node needs no case of its own.
    CAssoc** ppPrev = &m_pHashTable[nHash % m_nHashTableSize];
    for (CAssoc* p = *ppPrev; p != nullptr; p = p->pNext) {
        if (p->nHashValue == nHash && CompareElements(&p->key, &key)) {
            *ppPrev = p->pNext;
            delete p;
            --m_nCount;
            return TRUE;
        }
        ppPrev = &p->pNext;
    }
    return FALSE;
}

// Hands out the entry the position names and moves the position on to the one after it, or to null
// after the last. The entry just returned may therefore be removed before the next call, but
// removing the one the position now names would leave it dangling. A null position leaves rKey and
// rValue unchanged.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
{
    if (rNextPosition == nullptr || m_pHashTable.empty()) {
        rNextPosition = nullptr;
        return;
    }
    CAssoc* pAssocRet = reinterpret_cast<CAssoc*>(rNextPosition);
    if (rNextPosition == BEFORE_START_POSITION) {
        pAssocRet = nullptr;
        for (UINT nBucket = 0; nBucket < m_nHashTableSize && pAssocRet == nullptr; ++nBucket)
            pAssocRet = m_pHashTable[nBucket];
        if (pAssocRet == nullptr) {
            rNextPosition = nullptr;
            return;
        }
    }
    CAssoc* pAssocNext = pAssocRet->pNext;
    if (pAssocNext == nullptr) {
        // At the end of a chain the search goes on in the next bucket: after the last node of
        // bucket 6 it tries 7 up to 16 in a table of 17.
        for (UINT nBucket = pAssocRet->nHashValue % m_nHashTableSize + 1; nBucket < m_nHashTableSize; ++nBucket)
            if ((pAssocNext = m_pHashTable[nBucket]) != nullptr)
                break;
    }
    rNextPosition = reinterpret_cast<POSITION>(pAssocNext);
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

// Loading does not empty the map first: the pairs read are added, and a key already there gets the
// value read. Pairs are written in iteration order and each is inserted at the head of its chain,
// so loading into an empty map with the same table size reverses the order within a bucket.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_nCount));
        if (m_nCount == 0)
            return;
        for (UINT nBucket = 0; nBucket < m_pHashTable.size(); ++nBucket)
            for (CAssoc* p = m_pHashTable[nBucket]; p != nullptr; p = p->pNext) {
                SerializeElements<KEY>(ar, &p->key, 1);
                SerializeElements<VALUE>(ar, &p->value, 1);
            }
    } else {
        DWORD nNewCount = ar.ReadCount();
        while (nNewCount--) {
            KEY newKey{};
            VALUE newValue{};
            SerializeElements<KEY>(ar, &newKey, 1);
            SerializeElements<VALUE>(ar, &newValue, 1);
            (*this)[newKey] = newValue;
        }
    }
}
