// CList<TYPE, ARG_TYPE>: the framework's doubly linked list with POSITION
// iteration. Nodes are allocated in blocks of nBlockSize (10 by default) and
// kept for reuse; when the last element is removed all blocks are freed.
// A POSITION is a node of this list; passing a null or foreign one is a
// caller error (a null one throws std::invalid_argument).
#pragma once

#include "platform/core/CollectionHelpers.h"
#include "platform/core/Object.h"
#include "platform/core/Position.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

// Elements live in nodes cut from raw blocks, and unused nodes are chained through pNext from
// m_pNodeFree. Adding gets a node from NewNode and then joins its neighbours to it; removing
// unlinks the node first and calls FreeNode last, since that may free the blocks. Nodes never
// move, so a POSITION stays valid until its own element is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    // data holds a live TYPE only while the node is in the list: NewNode constructs it, FreeNode
    // or RemoveAll destroys it.
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(int nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CList() override { RemoveAll(); }
    // A copy of the members would leave two lists pointing at the same nodes. AddHead and AddTail
    // with a list argument copy elements instead.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    int GetBlockSize() const { return m_nBlockSize; }
    // Number of node blocks held (for callers that check the block rule).
    int GetBlockCount() const { return static_cast<int>(m_blocks.size()); }

    // On an empty list the CNode* overload of Node throws, as it does for the tail.
    TYPE& GetHead() { return Node(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return Node(m_pNodeHead)->data; }
    TYPE& GetTail() { return Node(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return Node(m_pNodeTail)->data; }

    TYPE RemoveHead();
    TYPE RemoveTail();
    POSITION AddHead(ARG_TYPE newElement);
    POSITION AddTail(ARG_TYPE newElement);
    void AddHead(CList* pNewList);
    void AddTail(CList* pNewList);
    void RemoveAll();

    // Null for an empty list, so a loop that runs while the position is non-null does nothing.
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
    // rPosition already names the following node on return, or null after the last one. The
    // element just returned can thus be removed, through a POSITION saved beforehand, without
    // breaking the walk.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* p = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(p->pNext);
        return p->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* p = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(p->pNext);
        return p->data;
    }
    // Mirror of GetNext: moves towards the head and becomes null after the first element.
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* p = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(p->pPrev);
        return p->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* p = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(p->pPrev);
        return p->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    void RemoveAt(POSITION position);

    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    // First element equal to searchValue after startAfter (from the head
    // when null); null when there is none.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
    // The nIndex-th element from the head; null when out of range.
    POSITION FindIndex(int nIndex) const;

    void Serialize(CArchive& ar) override;

protected:
    // Only null is detected; a POSITION of a removed element or of another list passes through
    // unnoticed.
    static CNode* Node(POSITION pos)
    {
        if (pos == nullptr)
            throw std::invalid_argument("CList: null POSITION");
        return reinterpret_cast<CNode*>(pos);
    }
    static CNode* Node(CNode* p)
    {
        if (p == nullptr)
            throw std::invalid_argument("CList: empty list");
        return p;
    }
    CNode* NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value);
    void FreeNode(CNode* pNode);

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    // One chain of unused nodes across all blocks.
    CNode* m_pNodeFree = nullptr;
    int m_nBlockSize;

private:
    // Releases raw memory and runs no TYPE destructor, so elements must be destroyed beforehand.
    // The alignment has to match the one given to operator new in NewNode.
    struct BlockDeleter {
        void operator()(CNode* p) const { ::operator delete(p, std::align_val_t(alignof(CNode))); }
    };
    std::vector<std::unique_ptr<CNode, BlockDeleter>> m_blocks;
};

// Sets the new node's own links only; the caller must point the neighbours, or the head and tail,
// at it.
template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value)
{
    if (m_pNodeFree == nullptr) {
        // A new block of raw nodes, chained into the free list (only the
        // link fields are used while a node is free).
        auto* pBlock = static_cast<CNode*>(::operator new(sizeof(CNode) * static_cast<size_t>(m_nBlockSize), std::align_val_t(alignof(CNode))));
        m_blocks.emplace_back(pBlock);
        // Runs backwards so that nodes are handed out in address order: a block of 3 yields 0, 1,
        // 2.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            pBlock[i].pNext = m_pNodeFree;
            m_pNodeFree = &pBlock[i];
        }
    }
    CNode* pNode = m_pNodeFree;
    // The node leaves the free chain only after TYPE's copy constructor has returned. If that
    // throws, the node is still free and the list and its count are unchanged.
    CNode* pNextFree = pNode->pNext;
    ::new (static_cast<void*>(&pNode->data)) TYPE(value);
    m_pNodeFree = pNextFree;
    pNode->pPrev = pPrev;
    pNode->pNext = pNext;
    ++m_nCount;
    return pNode;
}

// The node must already be unlinked. When the last element goes, head has to be null by now, or
// RemoveAll would destroy the same data a second time.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::FreeNode(CNode* pNode)
{
    pNode->data.~TYPE();
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    --m_nCount;
    if (m_nCount == 0)
        RemoveAll();
}

// Destroys the elements from the head on, then frees the blocks. When FreeNode calls it the chain
// is empty and only the blocks are left to free.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll()
{
    for (CNode* p = m_pNodeHead; p != nullptr;) {
        CNode* pNext = p->pNext;
        p->data.~TYPE();
        p = pNext;
    }
    m_nCount = 0;
    // The free chain must go along with the blocks, because its nodes lie inside them.
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_blocks.clear();
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement)
{
    CNode* pNew = NewNode(nullptr, m_pNodeHead, newElement);
    if (m_pNodeHead != nullptr)
        m_pNodeHead->pPrev = pNew;
    else
        m_pNodeTail = pNew;
    m_pNodeHead = pNew;
    return reinterpret_cast<POSITION>(pNew);
}

// In an empty list the new node becomes the head as well. newElement may refer to an element of
// this list, since getting a new block moves no existing node.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement)
{
    CNode* pNew = NewNode(m_pNodeTail, nullptr, newElement);
    if (m_pNodeTail != nullptr)
        m_pNodeTail->pNext = pNew;
    else
        m_pNodeHead = pNew;
    m_pNodeTail = pNew;
    return reinterpret_cast<POSITION>(pNew);
}

// Collects from the tail because each AddHead goes in front of the one before. Putting 1, 2 before
// 3 adds 2 and then 1, which gives 1, 2, 3.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList)
{
    if (pNewList == nullptr)
        return;
    // Copy first: the other list may be this one.
    std::vector<TYPE> items;
    for (CNode* p = pNewList->m_pNodeTail; p != nullptr; p = p->pPrev)
        items.push_back(p->data);
    for (auto& v : items)
        AddHead(v);
}

// Works on a copy because a list appended to itself would keep reaching the nodes just added and
// never end. With the copy, 1, 2 becomes 1, 2, 1, 2.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList)
{
    if (pNewList == nullptr)
        return;
    std::vector<TYPE> items;
    for (CNode* p = pNewList->m_pNodeHead; p != nullptr; p = p->pNext)
        items.push_back(p->data);
    for (auto& v : items)
        AddTail(v);
}

// Moves the value out before FreeNode destroys the node's data. An empty list throws before
// anything changes.
template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode* pOld = Node(m_pNodeHead);
    TYPE value(std::move(pOld->data));
    m_pNodeHead = pOld->pNext;
    if (m_pNodeHead != nullptr)
        m_pNodeHead->pPrev = nullptr;
    else
        m_pNodeTail = nullptr;
    FreeNode(pOld);
    return value;
}

// Mirror of RemoveHead, with the same order: move out, unlink, free.
template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode* pOld = Node(m_pNodeTail);
    TYPE value(std::move(pOld->data));
    m_pNodeTail = pOld->pPrev;
    if (m_pNodeTail != nullptr)
        m_pNodeTail->pNext = nullptr;
    else
        m_pNodeHead = nullptr;
    FreeNode(pOld);
    return value;
}

// The head and tail tests also keep the code from following a null link. For a single element both
// hold, so head and tail become null and FreeNode then frees the blocks.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode* pOld = Node(position);
    if (pOld == m_pNodeHead)
        m_pNodeHead = pOld->pNext;
    else
        pOld->pPrev->pNext = pOld->pNext;
    if (pOld == m_pNodeTail)
        m_pNodeTail = pOld->pPrev;
    else
        pOld->pNext->pPrev = pOld->pPrev;
    FreeNode(pOld);
}

// A null position adds at the head instead of throwing.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement)
{
    if (position == nullptr)
        return AddHead(newElement);
    CNode* pOld = Node(position);
    CNode* pNew = NewNode(pOld->pPrev, pOld, newElement);
    if (pOld->pPrev != nullptr)
        pOld->pPrev->pNext = pNew;
    else
        m_pNodeHead = pNew;
    // Changed last, since the old pPrev is still needed above to reach the node in front.
    pOld->pPrev = pNew;
    return reinterpret_cast<POSITION>(pNew);
}

// A null position adds at the tail.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement)
{
    if (position == nullptr)
        return AddTail(newElement);
    CNode* pOld = Node(position);
    CNode* pNew = NewNode(pOld, pOld->pNext, newElement);
    if (pOld->pNext != nullptr)
        pOld->pNext->pPrev = pNew;
    else
        m_pNodeTail = pNew;
    pOld->pNext = pNew;
    return reinterpret_cast<POSITION>(pNew);
}

// The search begins behind startAfter, so passing the last result back finds the next match.
// Looking for 5 in 5, 7, 5 gives the first node, then the third, then null.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    CNode* pNode = startAfter == nullptr ? m_pNodeHead : reinterpret_cast<CNode*>(startAfter)->pNext;
    for (; pNode != nullptr; pNode = pNode->pNext)
        if (CompareElements<TYPE>(&pNode->data, &searchValue))
            return reinterpret_cast<POSITION>(pNode);
    return nullptr;
}

// Walks from the head, so the cost grows with nIndex; index 2 takes two steps.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    CNode* pNode = m_pNodeHead;
    while (nIndex--)
        pNode = pNode->pNext;
    return reinterpret_cast<POSITION>(pNode);
}

// Stores the count and then the elements from head to tail. Loading appends in the same order and
// does not clear the list first, so elements already present stay in front.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_nCount));
        for (CNode* p = m_pNodeHead; p != nullptr; p = p->pNext)
            SerializeElements<TYPE>(ar, &p->data, 1);
    } else {
        DWORD nNewCount = ar.ReadCount();
        while (nNewCount--) {
            // A fresh value for each element, so nothing carries over from the one before; TYPE
            // must be default-constructible for this.
            TYPE newData{};
            SerializeElements<TYPE>(ar, &newData, 1);
            AddTail(newData);
        }
    }
}
