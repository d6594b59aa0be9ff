#pragma once
// A global name that refers into the current stage world (play/stage_world.h). Without
// a current world it refers to an empty stand-in (and logs once), so nothing reads
// freed memory.
namespace tv {

template <class T, T& (*Get)()>
class cWorldRef {
public:
    T& operator*() const { return Get(); }
    T* operator->() const { return &Get(); }
    operator T&() const { return Get(); }
    auto begin() const { return Get().begin(); }
    auto end() const { return Get().end(); }
    auto size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    decltype(auto) operator[](decltype(Get().size()) i) const { return Get()[i]; }
};

} // namespace tv
