#pragma once
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The engine's growable array: one contiguous block whose slots are all
// constructed, used or not. Elements move by assignment (never by raw memory
// copies) so types that own memory stay consistent. It grows by half its
// capacity and never shrinks; removal keeps the order of the rest.
template <class T>
class ARRAY {
public:
    static constexpr uint32_t kFirstCapacity = 4;

    ARRAY() noexcept = default;
    ARRAY(const ARRAY& other);
    ARRAY(ARRAY&& other) noexcept;
    ~ARRAY() { delete[] m_pData; }

    ARRAY& operator=(const ARRAY& other);
    ARRAY& operator=(ARRAY&& other) noexcept;

    // Appends a copy; the value may be an element of this array.
    T* Add(const T& value) { return Append(value); }
    T* Add(T&& value) { return Append(std::move(value)); }
    // Appends one default element.
    T* AddNew() { return Append(T{}); }

    // Sets the count to n; a block too small is replaced by one of exactly n
    // slots, keeping the first elements when bKeep is set.
    void SetSize(uint32_t n, bool bKeep = true);
    // Makes room for n elements without changing the count.
    void Reserve(uint32_t n);
    // Stores the value at the index, growing the count to index + 1 first
    // when needed; skipped slots keep whatever they held.
    void SetAtGrow(uint32_t dwIndex, const T& value);
    // Removes one element keeping the order of the rest; returns the new count.
    uint32_t RemoveAt(uint32_t dwIndex);

    uint32_t GetSize() const noexcept { return m_dwCount; }
    uint32_t GetCapacity() const noexcept { return m_dwCapacity; }
    bool IsEmpty() const noexcept { return m_dwCount == 0; }
    T* GetData() noexcept { return m_pData; }
    const T* GetData() const noexcept { return m_pData; }

    // Unchecked slot access.
    T& operator[](uint32_t dwIndex) noexcept
    {
        assert(dwIndex < m_dwCapacity);
        return m_pData[dwIndex];
    }
    const T& operator[](uint32_t dwIndex) const noexcept
    {
        assert(dwIndex < m_dwCapacity);
        return m_pData[dwIndex];
    }
    // Checked element access.
    T& At(uint32_t dwIndex) { return m_pData[Checked(dwIndex)]; }
    const T& At(uint32_t dwIndex) const { return m_pData[Checked(dwIndex)]; }

    T* begin() noexcept { return m_pData; }
    T* end() noexcept { return m_pData + m_dwCount; }
    const T* begin() const noexcept { return m_pData; }
    const T* end() const noexcept { return m_pData + m_dwCount; }

    // The capacity after a growth from dwCapacity: 4, then ceil(capacity * 1.5)
    // computed in single precision, giving 4, 6, 9, 14, 21, 32, 48, 72 ...
    static uint32_t NextCapacity(uint32_t dwCapacity);

private:
    using Block = std::unique_ptr<T[]>;

    template <class U>
    T* Append(U&& value);
    static Block NewBlock(uint32_t dwSlots);
    // Assigns the first dwCount elements into a new block, moving them only
    // when that cannot throw, so a failure leaves the old block whole.
    void TransferInto(T* pTarget, uint32_t dwCount);
    void Adopt(Block block, uint32_t dwCapacity) noexcept;
    uint32_t Checked(uint32_t dwIndex) const;

    T* m_pData = nullptr;
    uint32_t m_dwCapacity = 0;
    uint32_t m_dwCount = 0;
};

template <class T>
ARRAY<T>::ARRAY(const ARRAY& other)
{
    if (other.m_dwCount == 0)
        return;
    Block block = NewBlock(other.m_dwCount);
    std::copy(other.begin(), other.end(), block.get());
    Adopt(std::move(block), other.m_dwCount);
    m_dwCount = other.m_dwCount;
}

template <class T>
ARRAY<T>::ARRAY(ARRAY&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr))
    , m_dwCapacity(std::exchange(other.m_dwCapacity, 0))
    , m_dwCount(std::exchange(other.m_dwCount, 0))
{
}

template <class T>
ARRAY<T>& ARRAY<T>::operator=(const ARRAY& other)
{
    if (this == &other)
        return *this;
    if (other.m_dwCount > m_dwCapacity) {
        // Build the copy first, so a failed copy leaves this array as it was.
        Block block = NewBlock(other.m_dwCount);
        std::copy(other.begin(), other.end(), block.get());
        Adopt(std::move(block), other.m_dwCount);
    } else {
        std::copy(other.begin(), other.end(), m_pData);
    }
    m_dwCount = other.m_dwCount;
    return *this;
}

template <class T>
ARRAY<T>& ARRAY<T>::operator=(ARRAY&& other) noexcept
{
    if (this != &other) {
        delete[] m_pData;
        m_pData = std::exchange(other.m_pData, nullptr);
        m_dwCapacity = std::exchange(other.m_dwCapacity, 0);
        m_dwCount = std::exchange(other.m_dwCount, 0);
    }
    return *this;
}

template <class T>
uint32_t ARRAY<T>::NextCapacity(uint32_t dwCapacity)
{
    if (dwCapacity == 0)
        return kFirstCapacity;
    const double grown = std::ceil(static_cast<double>(static_cast<float>(dwCapacity) * 1.5f));
    if (grown > static_cast<double>(std::numeric_limits<uint32_t>::max()))
        throw std::length_error("ARRAY: capacity exceeds 32 bits");
    return static_cast<uint32_t>(grown);
}

template <class T>
template <class U>
T* ARRAY<T>::Append(U&& value)
{
    // Work on locals: a store through an element pointer may alias the count.
    const uint32_t dwCount = m_dwCount;
    if (dwCount < m_dwCapacity) {
        T* pSlot = m_pData + dwCount;
        *pSlot = std::forward<U>(value);
        m_dwCount = dwCount + 1;
        return pSlot;
    }
    const uint32_t dwCapacity = NextCapacity(m_dwCapacity);
    Block block = NewBlock(dwCapacity);
    // The value first: it may be one of our elements, and a copy that throws
    // must find the old elements still in place.
    block[dwCount] = std::forward<U>(value);
    TransferInto(block.get(), dwCount);
    Adopt(std::move(block), dwCapacity);
    m_dwCount = dwCount + 1;
    return m_pData + dwCount;
}

template <class T>
void ARRAY<T>::SetSize(uint32_t n, bool bKeep)
{
    if (n > m_dwCapacity) {
        Block block = NewBlock(n);
        if (bKeep)
            TransferInto(block.get(), m_dwCount < n ? m_dwCount : n);
        Adopt(std::move(block), n);
    }
    m_dwCount = n;
}

template <class T>
void ARRAY<T>::Reserve(uint32_t n)
{
    if (n < m_dwCount)
        n = m_dwCount;
    if (n <= m_dwCapacity)
        return;
    Block block = NewBlock(n);
    TransferInto(block.get(), m_dwCount);
    Adopt(std::move(block), n);
}

template <class T>
void ARRAY<T>::SetAtGrow(uint32_t dwIndex, const T& value)
{
    if (dwIndex == std::numeric_limits<uint32_t>::max())
        throw std::length_error("ARRAY: index exceeds 32-bit count");
    const uint32_t dwNeeded = dwIndex + 1;
    if (dwNeeded > m_dwCapacity) {
        Block block = NewBlock(dwNeeded);
        block[dwIndex] = value; // first, as in Append
        TransferInto(block.get(), m_dwCount);
        Adopt(std::move(block), dwNeeded);
    } else {
        m_pData[dwIndex] = value;
    }
    if (dwNeeded > m_dwCount)
        m_dwCount = dwNeeded;
}

template <class T>
uint32_t ARRAY<T>::RemoveAt(uint32_t dwIndex)
{
    Checked(dwIndex);
    std::move(m_pData + dwIndex + 1, m_pData + m_dwCount, m_pData + dwIndex);
    return --m_dwCount;
}

template <class T>
typename ARRAY<T>::Block ARRAY<T>::NewBlock(uint32_t dwSlots)
{
    // Trivial elements stay uninitialised, as new slots of plain data are.
    return Block(new T[dwSlots]);
}

template <class T>
void ARRAY<T>::TransferInto(T* pTarget, uint32_t dwCount)
{
    if constexpr (std::is_nothrow_move_assignable_v<T>)
        std::move(m_pData, m_pData + dwCount, pTarget);
    else
        std::copy(m_pData, m_pData + dwCount, pTarget);
}

template <class T>
void ARRAY<T>::Adopt(Block block, uint32_t dwCapacity) noexcept
{
    delete[] m_pData;
    m_pData = block.release();
    m_dwCapacity = dwCapacity;
}

template <class T>
uint32_t ARRAY<T>::Checked(uint32_t dwIndex) const
{
    if (dwIndex >= m_dwCount)
        throw std::out_of_range("ARRAY: index out of range");
    return dwIndex;
}
