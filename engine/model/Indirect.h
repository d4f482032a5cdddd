#pragma once

#include <memory>
#include <utility>

namespace sw::model {

// A value that lives on the heap so that a record can hold another record of its own type (a
// reply holds the message it answers, a forward holds a snapshot). Copies are deep: two messages
// never share a nested message that the export job later adds to.
template <typename T>
class Indirect {
  public:
    explicit Indirect(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Indirect(const Indirect& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    Indirect(Indirect&&) noexcept = default;
    Indirect& operator=(const Indirect& other) {
        if (this != &other) {
            ptr_ = std::make_unique<T>(*other.ptr_);
        }
        return *this;
    }
    Indirect& operator=(Indirect&&) noexcept = default;
    ~Indirect() = default;

    const T& operator*() const { return *ptr_; }
    T& operator*() { return *ptr_; }
    const T* operator->() const { return ptr_.get(); }
    T* operator->() { return ptr_.get(); }

  private:
    std::unique_ptr<T> ptr_;  // never null, except in a moved-from object
};

}  // namespace sw::model
