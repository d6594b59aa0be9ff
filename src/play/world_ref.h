#pragma once
// A global name that refers into the current stage world (play/stage_world.h). Without
// a current world there is nothing to refer to: asking throws std::logic_error, so
// nothing reads freed memory or a stand-in that outlives the stages.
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
