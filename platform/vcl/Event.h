// Method pointers: an event holds an object and one of its member
// functions. Two events are equal when they name the same object and the
// same member function, which is how a form writer tells which events are
// bound to methods of the form it writes.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vcl {

class TObject;

template <typename Sig>
class TEvent;

template <typename... Args>
class TEvent<void(Args...)> {
public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // Binds `method` of `object`.
    template <typename C>
    TEvent(C* object, void (C::*method)(Args...)) : object_(object), thunk_(&Thunk<C>) {
        static_assert(sizeof(method) <= sizeof(code_));
        std::memcpy(code_, &method, sizeof(method));
    }

    // Binds any callable (application code, tests). Such an event compares
    // equal only to its own copies.
    static TEvent FromFunction(std::function<void(Args...)> f) {
        TEvent e;
        e.function_ = std::make_shared<std::function<void(Args...)>>(std::move(f));
        return e;
    }

    explicit operator bool() const { return thunk_ != nullptr || function_ != nullptr; }
    bool Assigned() const { return static_cast<bool>(*this); }

    void operator()(Args... args) const {
        if (thunk_) {
            thunk_(object_, code_, std::forward<Args>(args)...);
        } else if (function_) {
            (*function_)(std::forward<Args>(args)...);
        }
    }

    // The object a method event is bound to (null for function events).
    void* Object() const { return object_; }

    // The method's name when the event came from a form file or was named
    // by the registry; empty otherwise.
    const std::string& MethodName() const { return name_; }
    void SetMethodName(std::string name) { name_ = std::move(name); }

    friend bool operator==(const TEvent& a, const TEvent& b) {
        if (a.function_ || b.function_) return a.function_ == b.function_;
        return a.object_ == b.object_ && a.thunk_ == b.thunk_ && std::memcmp(a.code_, b.code_, sizeof(a.code_)) == 0;
    }

private:
    using ThunkFn = void (*)(void*, const unsigned char*, Args...);

    template <typename C>
    static void Thunk(void* object, const unsigned char* code, Args... args) {
        void (C::*method)(Args...);
        std::memcpy(&method, code, sizeof(method));
        (static_cast<C*>(object)->*method)(std::forward<Args>(args)...);
    }

    void* object_ = nullptr;
    ThunkFn thunk_ = nullptr;
    alignas(void*) unsigned char code_[2 * sizeof(void*)] = {};
    std::shared_ptr<std::function<void(Args...)>> function_;
    std::string name_;
};

using TNotifyEvent = TEvent<void(TObject*)>;

}  // namespace vcl
