#pragma once
// Storage for the list nodes of objects that come and go every frame (shots and
// their group entries). A node given back goes on a free list and is handed out
// again, and new nodes are cut from blocks of many, so a stage that keeps about the
// same number of objects allocates nothing once it has reached its peak, and the
// nodes the passes walk lie close together. Everything goes back to the heap when
// the pool ends; the lists that use it must end first (declare the pool before
// them). One thread at a time: a pool belongs to one stage world.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace tv {

class cNodePool {
public:
    cNodePool() = default;
    cNodePool(const cNodePool&) = delete;
    cNodePool& operator=(const cNodePool&) = delete;
    ~cNodePool()
    {
        for (const Block& b : m_Blocks) ::operator delete(b.p, std::align_val_t(kAlign));
    }

    void* Take(std::size_t nSize)
    {
        SizeClass& c = ClassOf(nSize);
        if (c.pFree) {
            FreeNode* n = c.pFree;
            c.pFree = n->pNext;
            return n;
        }
        if (c.nLeft == 0) {
            // Blocks double up to a limit, so a small stage stays small.
            const std::size_t count = c.nNextBlock;
            if (c.nNextBlock < kMaxBlockNodes) c.nNextBlock *= 2;
            // The block's entry first, so that a failure to list it cannot lose the block.
            m_Blocks.push_back({nullptr});
            void* p = ::operator new(count * c.nStride, std::align_val_t(kAlign));
            m_Blocks.back().p = p;
            c.pNext = static_cast<std::byte*>(p);
            c.nLeft = count;
        }
        void* n = c.pNext;
        c.pNext += c.nStride;
        --c.nLeft;
        return n;
    }

    void Give(void* p, std::size_t nSize)
    {
        SizeClass& c = ClassOf(nSize);
        FreeNode* n = static_cast<FreeNode*>(p);
        n->pNext = c.pFree;
        c.pFree = n;
    }

    static constexpr std::size_t kAlign = alignof(std::max_align_t);

private:
    struct FreeNode {
        FreeNode* pNext;
    };
    struct SizeClass {
        std::size_t nSize = 0;
        std::size_t nStride = 0;
        FreeNode* pFree = nullptr;
        std::byte* pNext = nullptr;
        std::size_t nLeft = 0;
        std::size_t nNextBlock = 16;
    };
    struct Block {
        void* p;
    };
    static constexpr std::size_t kMaxBlockNodes = 1024;

    SizeClass& ClassOf(std::size_t nSize)
    {
        // A handful of node types share a pool: a short walk finds the class.
        for (SizeClass& c : m_Classes)
            if (c.nSize == nSize) return c;
        SizeClass& c = m_Classes.emplace_back();
        c.nSize = nSize;
        const std::size_t unit = nSize < sizeof(FreeNode) ? sizeof(FreeNode) : nSize;
        c.nStride = (unit + kAlign - 1) / kAlign * kAlign;
        return c;
    }

    std::vector<SizeClass> m_Classes;
    std::vector<Block> m_Blocks;
};

// The allocator of a container whose nodes come from a cNodePool. Only single
// elements (list nodes) are pooled; anything larger goes to the heap. Without a
// pool (a default-made allocator) it is the plain heap.
template <typename T>
class cPoolAllocator {
public:
    using value_type = T;

    cPoolAllocator() noexcept = default;
    explicit cPoolAllocator(cNodePool* pPool) noexcept : m_pPool(pPool) {}
    template <typename U>
    cPoolAllocator(const cPoolAllocator<U>& other) noexcept : m_pPool(other.Pool())
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= cNodePool::kAlign);
        if (m_pPool && n == 1) return static_cast<T*>(m_pPool->Take(sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (m_pPool && n == 1) m_pPool->Give(p, sizeof(T));
        else std::allocator<T>().deallocate(p, n);
    }

    cNodePool* Pool() const noexcept { return m_pPool; }

    template <typename U>
    bool operator==(const cPoolAllocator<U>& other) const noexcept
    {
        return m_pPool == other.Pool();
    }

private:
    cNodePool* m_pPool = nullptr;
};

} // namespace tv
