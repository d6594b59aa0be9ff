#pragma once
// An optional part of a record: owned alone, and copied with its owner, so two
// records never share a part.
#include <memory>
#include <utility>

namespace tv {

template <class T>
class cValuePtr {
public:
    cValuePtr() = default;
    explicit cValuePtr(std::unique_ptr<T> part) : m_pPart(std::move(part)) {}
    cValuePtr(const cValuePtr& other) : m_pPart(other.m_pPart ? std::make_unique<T>(*other.m_pPart) : nullptr) {}
    cValuePtr(cValuePtr&&) noexcept = default;
    cValuePtr& operator=(const cValuePtr& other)
    {
        if (this != &other) m_pPart = other.m_pPart ? std::make_unique<T>(*other.m_pPart) : nullptr;
        return *this;
    }
    cValuePtr& operator=(cValuePtr&&) noexcept = default;

    // A fresh part, default-constructed or from the arguments, replacing any old one.
    template <class... Args>
    T& Make(Args&&... args)
    {
        m_pPart = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_pPart;
    }
    void Reset() { m_pPart.reset(); }

    T* Get() const { return m_pPart.get(); }
    T* operator->() const { return m_pPart.get(); }
    T& operator*() const { return *m_pPart; }
    explicit operator bool() const { return m_pPart != nullptr; }

private:
    std::unique_ptr<T> m_pPart;
};

} // namespace tv
