#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

// The engine's doubly linked list. Values live in separately allocated nodes,
// so positions (node pointers) stay valid until their node is erased. Indexed
// reads go through a lazily built table of node pointers that every insertion
// and removal drops: read-mostly lists pay one walk after a change.
template <class T>
class LIST {
public:
    struct Node {
        Node* pNext;
        Node* pPrev;
        T value;
    };

    template <class V, class N>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        Iterator() noexcept = default;
        explicit Iterator(N* pNode) noexcept : m_pNode(pNode) {}
        V& operator*() const noexcept { return m_pNode->value; }
        V* operator->() const noexcept { return &m_pNode->value; }
        Iterator& operator++() noexcept { m_pNode = m_pNode->pNext; return *this; }
        Iterator operator++(int) noexcept { Iterator old = *this; ++*this; return old; }
        bool operator==(const Iterator&) const noexcept = default;
        N* GetNode() const noexcept { return m_pNode; }

    private:
        N* m_pNode = nullptr;
    };
    using iterator = Iterator<T, Node>;
    using const_iterator = Iterator<const T, const Node>;

    LIST() noexcept = default;
    LIST(const LIST& other) { Assign(other); }
    LIST(LIST&& other) noexcept { Steal(other); }
    ~LIST() { Clear(); }

    LIST& operator=(const LIST& other) { Assign(other); return *this; }
    LIST& operator=(LIST&& other) noexcept;

    // Replaces the contents with copies of the other list's values in order.
    void Assign(const LIST& other);

    Node* AddTail(const T& value) { return Link(NewNode(value), nullptr); }
    Node* AddTail(T&& value) { return Link(NewNode(std::move(value)), nullptr); }
    Node* AddHead(const T& value) { return Link(NewNode(value), m_pHead); }
    // Inserts before the given node; a null position appends at the end.
    Node* InsertBefore(Node* pPos, const T& value) { return Link(NewNode(value), pPos); }
    // Unlinks and frees the node, returning the one after it; a null
    // position erases the last node (nothing on an empty list).
    Node* Erase(Node* pPos) noexcept;
    void Clear() noexcept;

    // The value at an index, through the index table (built when missing).
    T& At(uint32_t dwIndex) { return IndexedNode(dwIndex)->value; }
    const T& At(uint32_t dwIndex) const { return IndexedNode(dwIndex)->value; }
    // Builds the index table unless it is already there.
    void BuildIndex() const;
    bool HasIndex() const noexcept { return m_ppIndex != nullptr; }

    Node* GetHead() const noexcept { return m_pHead; }
    Node* GetTail() const noexcept { return m_pTail; }
    uint32_t GetSize() const noexcept { return m_dwCount; }
    bool IsEmpty() const noexcept { return m_dwCount == 0; }

    iterator begin() noexcept { return iterator(m_pHead); }
    iterator end() noexcept { return iterator(); }
    const_iterator begin() const noexcept { return const_iterator(m_pHead); }
    const_iterator end() const noexcept { return const_iterator(); }

private:
    template <class U>
    static Node* NewNode(U&& value) { return new Node{nullptr, nullptr, std::forward<U>(value)}; }
    // Links a new node before pBefore (at the end when null).
    Node* Link(Node* pNode, Node* pBefore) noexcept;
    Node* IndexedNode(uint32_t dwIndex) const;
    void DropIndex() const noexcept;
    void Steal(LIST& other) noexcept;

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    uint32_t m_dwCount = 0;
    mutable Node** m_ppIndex = nullptr;
};

template <class T>
LIST<T>& LIST<T>::operator=(LIST&& other) noexcept
{
    if (this != &other) {
        Clear();
        Steal(other);
    }
    return *this;
}

template <class T>
void LIST<T>::Assign(const LIST& other)
{
    if (this == &other)
        return;
    Clear();
    for (const Node* p = other.m_pHead; p; p = p->pNext)
        AddTail(p->value);
}

template <class T>
typename LIST<T>::Node* LIST<T>::Link(Node* pNode, Node* pBefore) noexcept
{
    DropIndex();
    Node* pAfter = pBefore ? pBefore->pPrev : m_pTail;
    pNode->pPrev = pAfter;
    pNode->pNext = pBefore;
    (pAfter ? pAfter->pNext : m_pHead) = pNode;
    (pBefore ? pBefore->pPrev : m_pTail) = pNode;
    ++m_dwCount;
    return pNode;
}

template <class T>
typename LIST<T>::Node* LIST<T>::Erase(Node* pPos) noexcept
{
    if (!pPos)
        pPos = m_pTail;
    if (!pPos)
        return nullptr;
    DropIndex();
    Node* pNext = pPos->pNext;
    (pPos->pPrev ? pPos->pPrev->pNext : m_pHead) = pNext;
    (pNext ? pNext->pPrev : m_pTail) = pPos->pPrev;
    --m_dwCount;
    delete pPos;
    return pNext;
}

template <class T>
void LIST<T>::Clear() noexcept
{
    DropIndex();
    for (Node* p = m_pHead; p;) {
        Node* pNext = p->pNext;
        delete p;
        p = pNext;
    }
    m_pHead = m_pTail = nullptr;
    m_dwCount = 0;
}

template <class T>
void LIST<T>::BuildIndex() const
{
    if (m_ppIndex || m_dwCount == 0)
        return;
    Node** ppIndex = new Node*[m_dwCount];
    uint32_t i = 0;
    for (Node* p = m_pHead; p; p = p->pNext)
        ppIndex[i++] = p;
    m_ppIndex = ppIndex;
}

template <class T>
typename LIST<T>::Node* LIST<T>::IndexedNode(uint32_t dwIndex) const
{
    if (dwIndex >= m_dwCount)
        throw std::out_of_range("LIST: index out of range");
    BuildIndex();
    return m_ppIndex[dwIndex];
}

template <class T>
void LIST<T>::DropIndex() const noexcept
{
    delete[] m_ppIndex;
    m_ppIndex = nullptr;
}

template <class T>
void LIST<T>::Steal(LIST& other) noexcept
{
    m_pHead = std::exchange(other.m_pHead, nullptr);
    m_pTail = std::exchange(other.m_pTail, nullptr);
    m_dwCount = std::exchange(other.m_dwCount, 0);
    m_ppIndex = std::exchange(other.m_ppIndex, nullptr);
}
