#pragma once

#include <memory>

namespace vimo::host {

// Common root of every host service interface. It stands in for the host's interface query:
// any host object can be asked for another interface with QueryInterface, and the answer is
// empty when the object does not offer it. Interfaces derive from it virtually, so one object
// may implement several of them.
//
// Ownership: host objects are shared (std::shared_ptr); whoever holds a pointer keeps the object
// alive, and releasing means dropping the pointer.
class IHostObject {
  public:
    virtual ~IHostObject() = default;

  protected:
    IHostObject() = default;
    IHostObject(const IHostObject&) = default;
    IHostObject& operator=(const IHostObject&) = default;
};

// The interface T of object, or nullptr when object is empty or does not offer T.
template <typename T, typename U>
std::shared_ptr<T> QueryInterface(const std::shared_ptr<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

}  // namespace vimo::host
